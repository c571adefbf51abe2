// Access SQL cut into the pieces its structure is made of: words and names,
// texts, #dates#, numbers and symbols, each keeping enough of its spelling
// to be written back as Access wrote it. The rewriting of a query's clauses
// (which tables a select list reads, where a union's parts meet) works on
// these pieces; the translation into a destination's SQL comes after it.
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

    // The pieces of the text; empty, with why set, when a bracket, text or
    // date is not closed.
    static QList<Piece> scan(const QString &sql, QString *why);
    // The pieces as a reader takes them that writes each on its own: a
    // number is its digits and dots, a letter after them starting a word,
    // and a NUL between pieces is a symbol. On a bracket, text or date that
    // is not closed, the pieces before it, and why in why: such a reader
    // refuses characters of its own and names the first fault of the text.
    static QList<Piece> scanStrictly(const QString &sql, QString *why);
    // The pieces written back as one line of Access SQL.
    static QString join(const QList<Piece> &pieces);
};
