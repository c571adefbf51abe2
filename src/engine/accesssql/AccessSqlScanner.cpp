/*
 * Cuts Access SQL into pieces and writes pieces back as one line of it. The reading loop picks a
 * branch by the next character, takes the whole piece that character opens and goes on after it,
 * until the end or the first fault. Brackets, quotes and hash signs are dropped as a piece is
 * read, and spelling() puts them back for join(). SQL that is read and joined again may therefore
 * differ in its spacing and in the quote mark around a text.
 */
#include "engine/accesssql/AccessSqlScanner.h"

bool AccessSqlScanner::Piece::isWord(const char *word) const
{
    // A bracketed name never counts as a word of the language: [Select] is a name, while select
    // matches SELECT in any case.
    return kind == Word && !bracketed && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool AccessSqlScanner::Piece::isSymbol(const char *symbol) const
{
    return kind == Symbol && text == QLatin1String(symbol);
}

bool AccessSqlScanner::Piece::isReservedWord() const
{
    static const char *const words[] = {"AND",   "OR",     "NOT",   "IS",    "NULL",  "LIKE",  "BETWEEN", "IN",
                                        "TRUE",  "FALSE",  "YES",   "NO",    "AS",    "DISTINCT", "SELECT", "FROM",
                                        "WHERE", "EXISTS", "MOD",   "XOR",   "EQV",   "TOP",   "PERCENT", "ALL",
                                        "ASC",   "DESC",   "INNER", "LEFT",  "RIGHT", "JOIN",  "OUTER",   "ON"};
    for (const char *word : words)
        if (isWord(word))
            return true;
    return false;
}

QString AccessSqlScanner::Piece::spelling() const
{
    switch (kind) {
    case Word: return bracketed ? u'[' + text + u']' : text;
    // A text is written between double quotes whichever mark the source used, so each double quote
    // inside it is doubled: 'say "hi"' comes back as "say ""hi""".
    case Text: return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
    case Date: return u'#' + text + u'#';
    case Number:
    case Symbol: break;
    }
    return text;
}

namespace {

using Piece = AccessSqlScanner::Piece;

// Whether a "." here stands between a name and what it qualifies: after a
// name or a closing parenthesis, ".5" is no number.
bool qualifies(const QList<Piece> &before)
{
    return !before.isEmpty() && (before.last().kind == Piece::Word || before.last().isSymbol(")"));
}

// The pieces up to the first fault, which sets why.
QList<Piece> read(const QString &sql, QString &why)
{
    QList<Piece> pieces;
    const auto fail = [&](const char *reason) {
        why = QLatin1String(reason);
        return pieces;
    };
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'[') {
            // The first closing bracket ends the name, as there is no escape for one inside it.
            // Spaces and symbols before it belong to the name.
            const qsizetype end = sql.indexOf(u']', i + 1);
            if (end < 0)
                return fail("a name's bracket is not closed");
            pieces.append({Piece::Word, sql.mid(i + 1, end - i - 1), true});
            i = end + 1;
        } else if (c == u'"' || c == u'\'') {
            QString text;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    return fail("a text is not closed");
                if (sql[j] == c) {
                    // A doubled quote mark stands for one in the text, so 'a''b' is read as a'b.
                    // The other kind of mark is an ordinary character here and needs no doubling.
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            pieces.append({Piece::Text, text});
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype end = sql.indexOf(u'#', i + 1);
            if (end < 0)
                return fail("a date is not closed");
            pieces.append({Piece::Date, sql.mid(i + 1, end - i - 1).trimmed()});
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit() && !qualifies(pieces))) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            {
                // An exponent belongs to the number (1E5, 2.5e-3); any other
                // letter straight after digits is no number Access reads.
                if (j < n && (sql[j] == u'E' || sql[j] == u'e')) {
                    // k looks ahead past the E and a sign, and j follows only if a digit comes
                    // next. In 2.5e-3 j moves to the end of the 3; in 1E+ it stays on the E, which
                    // the check below then refuses.
                    qsizetype k = j + 1;
                    if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                        ++k;
                    if (k < n && sql[k].isDigit()) {
                        while (k < n && sql[k].isDigit())
                            ++k;
                        j = k;
                    }
                }
                if (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                    return fail("a number runs into a name");
            }
            pieces.append({Piece::Number, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            pieces.append({Piece::Word, sql.mid(i, j - i)});
            i = j;
        } else if ((c == u'<' || c == u'>') && i + 1 < n && (sql[i + 1] == u'=' || (c == u'<' && sql[i + 1] == u'>'))) {
            // Two-character comparisons are taken before single symbols, or <= would become two
            // pieces. Only <=, >= and <> are joined.
            pieces.append({Piece::Symbol, sql.mid(i, 2)});
            i += 2;
        } else {
            // Tested ahead of the symbol list, which lacks it too, so that the refusal gives this
            // reason and not just the character.
            if (c == u'!')
                return fail("a reference to a form or report (!)");
            if (!QStringView(u"(),.*=+-/\\&<>^;").contains(c)) {
                why = QStringLiteral("the character '%1'").arg(c);
                return pieces;
            }
            pieces.append({Piece::Symbol, QString(c)});
            ++i;
        }
    }
    return pieces;
}

} // namespace

QList<AccessSqlScanner::Piece> AccessSqlScanner::scanStrictly(const QString &sql, QString *why)
{
    // The caller's why is written only on a fault. Callers that test it for emptiness must pass in
    // an empty string.
    QString fault;
    QList<Piece> pieces = read(sql, fault);
    if (why && !fault.isEmpty())
        *why = fault;
    return pieces;
}

QString AccessSqlScanner::join(const QList<Piece> &pieces)
{
    // Spacing means nothing to Access SQL but between words; a qualifier's
    // dot and a list's commas are written as Access writes them.
    QString sql;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // No space goes before a dot or a comma, nor after a dot: the pieces t . a , b become t.a,
        // b.
        const bool glued = pieces[i].isSymbol(".") || pieces[i].isSymbol(",") || (i > 0 && pieces[i - 1].isSymbol("."));
        if (i > 0 && !glued)
            sql += u' ';
        sql += pieces[i].spelling();
    }
    return sql;
}
