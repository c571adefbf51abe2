// Access SQL cut into the pieces its structure is made of: words and names,
// texts, #dates#, numbers and symbols, each keeping enough of its spelling
// to be written back as Access wrote it. The parsers of statements and
// expressions read these pieces; nothing else reads Access SQL's text.
#pragma once

#include <QList>
#include <QString>

class AccessSqlScanner
{
public:
    struct Piece
    {
        enum Kind { Word, Text, Date, Number, Symbol };
        Kind kind;
        QString text;           // a name without its brackets, a text without its quotes
        bool bracketed = false; // a [name]

        bool isWord(const char *word) const;
        bool isSymbol(const char *symbol) const;
        // A word of Access SQL's own (AND, AS, SELECT, ...), never a name.
        bool isReservedWord() const;
        // The piece as Access SQL again.
        QString spelling() const;
    };

    // The one lexer of Access SQL, which the parsers of statements and
    // expressions read: a number is its digits, dots and exponent (".5"
    // too), a name straight after it a fault, and any character that is no
    // symbol of Access SQL (a NUL among them) refused, as is the "!" of a
    // form's or report's reference. On the first fault, the
    // pieces before it, and why in why.
    static QList<Piece> scanStrictly(const QString &sql, QString *why);
    // The pieces written back as one line of Access SQL.
    static QString join(const QList<Piece> &pieces);
};
