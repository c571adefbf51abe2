#include "engine/accesssql/AccessQueryTranslator.h"

#include "engine/accesssql/AccessColumnNames.h"
#include "engine/accesssql/AccessExpressionParser.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/dialect/SqlDialect.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace {

struct Token
{
    enum Kind { Name, Word, Text, Date, Number, Symbol };
    Kind kind;
    QString text;
    bool bracketed = false;
};

// The words the translator knows; any other word is a name or, before "(",
// a function it does not translate.
const QSet<QString> &keywords()
{
    static const QSet<QString> words = {
            QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
            QStringLiteral("PERCENT"), QStringLiteral("FROM"),    QStringLiteral("AS"),          QStringLiteral("INNER"),
            QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),   QStringLiteral("OUTER"),       QStringLiteral("JOIN"),
            QStringLiteral("ON"),      QStringLiteral("WHERE"),   QStringLiteral("GROUP"),       QStringLiteral("BY"),
            QStringLiteral("HAVING"),  QStringLiteral("ORDER"),   QStringLiteral("ASC"),         QStringLiteral("DESC"),
            QStringLiteral("AND"),     QStringLiteral("OR"),      QStringLiteral("NOT"),         QStringLiteral("IN"),
            QStringLiteral("IS"),      QStringLiteral("NULL"),    QStringLiteral("BETWEEN"),     QStringLiteral("LIKE"),
            QStringLiteral("UNION"),   QStringLiteral("PARAMETERS"), QStringLiteral("TRANSFORM"), QStringLiteral("PIVOT"),
            QStringLiteral("INTO"),    QStringLiteral("MOD"),     QStringLiteral("XOR"),         QStringLiteral("EQV"),
            QStringLiteral("EXISTS")};
    return words;
}

const QSet<QString> &aggregates()
{
    static const QSet<QString> names = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX")};
    return names;
}

// Splits the text into tokens; the reason when it cannot, the first fault
// of the text.
QString tokenize(const QString &sql, QList<Token> &tokens)
{
    QString fault;
    for (const AccessSqlScanner::Piece &piece : AccessSqlScanner::scanStrictly(sql, &fault)) {
        switch (piece.kind) {
        case AccessSqlScanner::Piece::Word:
            tokens.append({piece.bracketed || !keywords().contains(piece.text.toUpper()) ? Token::Name : Token::Word,
                           piece.text, piece.bracketed});
            break;
        case AccessSqlScanner::Piece::Text: tokens.append({Token::Text, piece.text}); break;
        case AccessSqlScanner::Piece::Date: tokens.append({Token::Date, piece.text}); break;
        case AccessSqlScanner::Piece::Number: tokens.append({Token::Number, piece.text}); break;
        case AccessSqlScanner::Piece::Symbol:
            if (piece.text == QLatin1String("!"))
                return QStringLiteral("it refers to a form or report (!)");
            if (piece.text.size() == 1 && !QStringLiteral("(),.*=+-/;&\\<>").contains(piece.text))
                return QStringLiteral("it uses '%1'").arg(piece.text);
            tokens.append({Token::Symbol, piece.text});
            break;
        }
    }
    return fault;
}

bool isWord(const Token &token, const char *word)
{
    return token.kind == Token::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token &token, const char *symbol)
{
    return token.kind == Token::Symbol && token.text == QLatin1String(symbol);
}

// Where an expression of the query stands: a column of its select list or a
// GROUP BY or ORDER BY term (a value), or its WHERE or HAVING condition.
enum class ExpressionPlace { None, Value, Condition };

ExpressionPlace expressionPlace(const QList<Token> &tokens, qsizetype i, const QString &clause)
{
    if (i == 0 || isWord(tokens[i], "DISTINCT") || isWord(tokens[i], "DISTINCTROW") || isWord(tokens[i], "TOP"))
        return ExpressionPlace::None;
    const Token &before = tokens[i - 1];
    if (clause == QLatin1String("SELECT")
        && (isWord(before, "SELECT") || isWord(before, "DISTINCT") || isWord(before, "DISTINCTROW")
            || isSymbol(before, ",") || (before.kind == Token::Number && i >= 2 && isWord(tokens[i - 2], "TOP"))))
        return ExpressionPlace::Value;
    if ((clause == QLatin1String("WHERE") && isWord(before, "WHERE"))
        || (clause == QLatin1String("HAVING") && isWord(before, "HAVING")))
        return ExpressionPlace::Condition;
    if ((clause == QLatin1String("GROUP") || clause == QLatin1String("ORDER"))
        && (isWord(before, "BY") || isSymbol(before, ",")))
        return ExpressionPlace::Value;
    return ExpressionPlace::None;
}

// Where the expression that starts at i ends: at the next clause, or the
// next "," of a list, outside parentheses.
qsizetype expressionEnd(const QList<Token> &tokens, qsizetype i, ExpressionPlace place)
{
    static const QSet<QString> clauses = {QStringLiteral("FROM"),   QStringLiteral("WHERE"), QStringLiteral("GROUP"),
                                          QStringLiteral("HAVING"), QStringLiteral("ORDER"), QStringLiteral("UNION"),
                                          QStringLiteral("INTO"),   QStringLiteral("PIVOT")};
    int depth = 0;
    qsizetype j = i;
    for (; j < tokens.size(); ++j) {
        const Token &token = tokens[j];
        if (isSymbol(token, "(")) {
            ++depth;
        } else if (isSymbol(token, ")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0
                   && ((place == ExpressionPlace::Value && isSymbol(token, ",")) || isSymbol(token, ";")
                       || (token.kind == Token::Word && clauses.contains(token.text.toUpper())))) {
            break;
        }
    }
    return j;
}

// Whether tokens [from, to) hold what only the expression writer translates:
// operators, or functions other than the aggregates.
bool needsExpressionWriter(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k < to; ++k) {
        const Token &token = tokens[k];
        if (token.kind == Token::Symbol
            && (token.text == QLatin1String("&") || token.text == QLatin1String("+") || token.text == QLatin1String("-")
                || token.text == QLatin1String("/") || token.text == QLatin1String("\\")))
            return true;
        if (isSymbol(token, "*") && k > from
            && (tokens[k - 1].kind == Token::Name || tokens[k - 1].kind == Token::Number || tokens[k - 1].kind == Token::Text
                || tokens[k - 1].kind == Token::Date || isSymbol(tokens[k - 1], ")")))
            return true;
        if (isWord(token, "MOD"))
            return true;
        if (token.kind == Token::Name && !token.bracketed && k + 1 < to && isSymbol(tokens[k + 1], "(")
            && !aggregates().contains(token.text.toUpper()))
            return true;
    }
    return false;
}

// The Access text of tokens [from, to) for the expression parser. A name
// that is not a function's keeps its brackets, so that a column called
// "Date" stays a column.
QString expressionText(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    static const QSet<QString> constants = {QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("YES"),
                                            QStringLiteral("NO")};
    QStringList parts;
    for (qsizetype k = from; k < to; ++k) {
        const Token &token = tokens[k];
        switch (token.kind) {
        case Token::Name:
            if (token.bracketed
                || !((k + 1 < to && isSymbol(tokens[k + 1], "(")) || constants.contains(token.text.toUpper())))
                parts.append(u'[' + token.text + u']');
            else
                parts.append(token.text);
            break;
        case Token::Text: parts.append(u'"' + QString(token.text).replace(u'"', QStringLiteral("\"\"")) + u'"'); break;
        case Token::Date: parts.append(u'#' + token.text + u'#'); break;
        default: parts.append(token.text); break;
        }
    }
    QString text;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString &part = parts[k];
        const bool tight = k == 0 || part == QLatin1String(")") || part == QLatin1String(",") || part == QLatin1String(".")
                || text.endsWith(u'(') || text.endsWith(u'.')
                || (part == QLatin1String("(") && tokens[from + k - 1].kind == Token::Name && !tokens[from + k - 1].bracketed);
        if (!tight)
            text += u' ';
        text += part;
    }
    return text;
}

// The aliases of the query's FROM clause ("[Table2] AS [Table2_1]"), in
// lower case, with the tables they stand for.
QHash<QString, QString> tableAliases(const QList<Token> &tokens)
{
    QHash<QString, QString> aliases;
    bool inFrom = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (isWord(tokens[i], "FROM") || isWord(tokens[i], "JOIN"))
            inFrom = true;
        else if (tokens[i].kind == Token::Word && !isWord(tokens[i], "AS") && !isWord(tokens[i], "INNER")
                 && !isWord(tokens[i], "LEFT") && !isWord(tokens[i], "RIGHT") && !isWord(tokens[i], "OUTER"))
            inFrom = false;
        else if (inFrom && tokens[i].kind == Token::Name && i + 2 < tokens.size() && isWord(tokens[i + 1], "AS")
                 && tokens[i + 2].kind == Token::Name)
            aliases.insert(tokens[i + 2].text.toLower(), tokens[i].text);
    }
    return aliases;
}

struct PlacedExpression
{
    qsizetype piece;    // its place among the pieces of the written query
    QString text;       // its Access text
    ExpressionPlace place;
};

} // namespace

ViewTranslation AccessQueryTranslator::translate(const QString &accessSql, bool namesItsColumns) const
{
    ViewTranslation result;
    QList<Token> tokens;
    if (QString why = tokenize(accessSql, tokens); !why.isEmpty()) {
        result.refusal = why;
        return result;
    }
    while (!tokens.isEmpty() && isSymbol(tokens.last(), ";"))
        tokens.removeLast();
    // Access runs one statement per query; a ';' before the end would start
    // a second statement on the destination.
    if (std::any_of(tokens.cbegin(), tokens.cend(), [](const Token &token) { return isSymbol(token, ";"); })) {
        result.refusal = QStringLiteral("its text holds a ';' before its end, which would start a second statement");
        return result;
    }
    if (!tokens.isEmpty() && isWord(tokens.first(), "PARAMETERS")) {
        result.refusal = QStringLiteral("it asks for parameters, which a view cannot");
        return result;
    }
    if (tokens.isEmpty() || !isWord(tokens.first(), "SELECT")) {
        result.refusal = QStringLiteral("it is not a select query");
        return result;
    }
    const SqlDialect::DesignWords &words = m_dialect.designWords();

    QStringList out;
    int depth = 0;
    bool distinctRow = false;
    QString top;
    bool expectSource = false, inFrom = false;
    bool inSelectList = false, selectListDone = false;
    QList<QList<Token>> selectItems;
    QList<qsizetype> selectItemEnds;   // where each item ends among the written pieces
    qsizetype orderStart = -1;
    static const QSet<QString> clauseWords = {QStringLiteral("SELECT"), QStringLiteral("FROM"),
                                              QStringLiteral("WHERE"),  QStringLiteral("GROUP"),
                                              QStringLiteral("HAVING"), QStringLiteral("ORDER")};
    QString clause;
    QList<PlacedExpression> expressions;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        const bool beforeParen = i + 1 < tokens.size() && isSymbol(tokens[i + 1], "(");
        if (depth == 0 && inSelectList) {
            if (isWord(token, "FROM")) {
                inSelectList = false;
                selectListDone = true;
                selectItemEnds.append(out.size());
            } else if (isSymbol(token, ",")) {
                selectItems.append(QList<Token>());
                selectItemEnds.append(out.size());
            } else if (!isWord(token, "DISTINCT") && !isWord(token, "DISTINCTROW") && !isWord(token, "TOP")
                       && !(token.kind == Token::Number && i > 0 && isWord(tokens[i - 1], "TOP"))) {
                selectItems.last().append(token);
            }
        }
        if (depth == 0) {
            if (token.kind == Token::Word && clauseWords.contains(token.text.toUpper()))
                clause = token.text.toUpper();
            const ExpressionPlace place = expressionPlace(tokens, i, clause);
            const qsizetype end = place == ExpressionPlace::None ? i : expressionEnd(tokens, i, place);
            qsizetype last = end;
            if (clause == QLatin1String("SELECT") && last - i >= 3 && isWord(tokens[last - 2], "AS"))
                last -= 2;
            else if (clause == QLatin1String("ORDER") && last > i && (isWord(tokens[last - 1], "ASC") || isWord(tokens[last - 1], "DESC")))
                last -= 1;
            if (place != ExpressionPlace::None && needsExpressionWriter(tokens, i, last)) {
                for (qsizetype k = i + 1; inSelectList && k < last; ++k)
                    selectItems.last().append(tokens[k]);
                expressions.append({out.size(), expressionText(tokens, i, last), place});
                out.append(QString());
                i = last - 1;
                continue;
            }
        }
        if (token.kind == Token::Word) {
            const QString word = token.text.toUpper();
            if (word == QLatin1String("UNION") || word == QLatin1String("PARAMETERS") || word == QLatin1String("TRANSFORM")
                || word == QLatin1String("PIVOT") || word == QLatin1String("INTO") || word == QLatin1String("MOD")
                || word == QLatin1String("XOR") || word == QLatin1String("EQV")) {
                result.refusal = QStringLiteral("%1 is not translated").arg(word);
                return result;
            }
            if (word == QLatin1String("DISTINCTROW")) {
                distinctRow = true;
                continue;
            }
            if (word == QLatin1String("TOP")) {
                if (i + 1 >= tokens.size() || tokens[i + 1].kind != Token::Number
                    || (i + 2 < tokens.size() && isWord(tokens[i + 2], "PERCENT"))) {
                    result.refusal = QStringLiteral("its TOP is not a number of rows");
                    return result;
                }
                top = tokens[++i].text;
                if (!words.topClause.isEmpty())
                    out.append(words.topClause.arg(top).trimmed());
                continue;
            }
            if (word == QLatin1String("LIKE")) {
                if (i + 1 >= tokens.size() || tokens[i + 1].kind != Token::Text) {
                    result.refusal = QStringLiteral("its LIKE pattern is not a text");
                    return result;
                }
                QString pattern = tokens[++i].text;
                if (pattern.contains(u'[') || pattern.contains(u'#') || pattern.contains(u'%') || pattern.contains(u'_')) {
                    result.refusal = QStringLiteral("its LIKE pattern '%1' is not translated").arg(pattern);
                    return result;
                }
                pattern.replace(u'*', u'%').replace(u'?', u'_');
                out.append(QStringLiteral("LIKE"));
                out.append(m_dialect.textLiteral(pattern));
                continue;
            }
            if (word == QLatin1String("SELECT") && depth == 0 && !selectListDone) {
                inSelectList = true;
                selectItems.append(QList<Token>());
            }
            if (word == QLatin1String("ORDER") && depth == 0)
                orderStart = out.size();
            if (word == QLatin1String("FROM") || word == QLatin1String("JOIN")) {
                inFrom = true;
                expectSource = true;
            } else if (word != QLatin1String("AS") && word != QLatin1String("INNER") && word != QLatin1String("LEFT")
                       && word != QLatin1String("RIGHT") && word != QLatin1String("OUTER")) {
                inFrom = word == QLatin1String("FROM");
                expectSource = false;
            }
            out.append(word);
            continue;
        }
        if (token.kind == Token::Name) {
            const QString upper = token.text.toUpper();
            if (!token.bracketed && beforeParen) {
                if (!aggregates().contains(upper)) {
                    result.refusal = QStringLiteral("the function %1 is not translated").arg(token.text);
                    return result;
                }
                // MySQL takes a function's parenthesis only right after its name.
                out.append(upper + u'(');
                ++depth;
                ++i;
                continue;
            }
            if (!token.bracketed && (upper == QLatin1String("TRUE") || upper == QLatin1String("YES"))) {
                out.append(words.trueValue);
                continue;
            }
            if (!token.bracketed && (upper == QLatin1String("FALSE") || upper == QLatin1String("NO"))) {
                out.append(words.falseValue);
                continue;
            }
            const bool qualifies = i + 1 < tokens.size() && isSymbol(tokens[i + 1], ".");
            if (expectSource && !qualifies) {
                if (!result.sources.contains(token.text, Qt::CaseInsensitive))
                    result.sources.append(token.text);
                expectSource = false;
            }
            out.append(m_dialect.destinationIdentifier(token.text));
            continue;
        }
        if (token.kind == Token::Text) {
            out.append(m_dialect.textLiteral(token.text));
            continue;
        }
        if (token.kind == Token::Date) {
            const std::optional<QDateTime> date = AccessExpressionParser::date(token.text);
            if (!date) {
                result.refusal = QStringLiteral("the date #%1# is not translated").arg(token.text);
                return result;
            }
            out.append(m_dialect.textLiteral(date->toString(date->time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            continue;
        }
        if (token.kind == Token::Number) {
            out.append(token.text);
            continue;
        }
        // Symbols. Arithmetic is left to the user: Access joins texts with +,
        // divides whole numbers exactly and subtracts dates, where a server's
        // types may mean something else.
        const bool operand = i > 0 && (isSymbol(tokens[i - 1], ".") || isSymbol(tokens[i - 1], ",")
                                       || isSymbol(tokens[i - 1], "(") || tokens[i - 1].kind == Token::Word
                                       || (tokens[i - 1].kind == Token::Number && i > 1 && isWord(tokens[i - 2], "TOP")));
        if (token.text == QLatin1String("+") || token.text == QLatin1String("-") || token.text == QLatin1String("/")
            || (token.text == QLatin1String("*") && !operand)) {
            result.refusal = QStringLiteral("its arithmetic (%1) is not translated").arg(token.text);
            return result;
        }
        if (token.text == QLatin1String("("))
            ++depth;
        else if (token.text == QLatin1String(")")) {
            --depth;
            inFrom = false;
            expectSource = false;
        } else if (token.text == QLatin1String(",") && inFrom) {
            expectSource = true;
        }
        out.append(token.text);
    }

    // The view's columns need names, each once.
    if (!namesItsColumns)
        selectItems.clear();
    QList<AccessColumnNames::Column> columns;
    QList<qsizetype> columnEnds;
    for (qsizetype k = 0; k < selectItems.size(); ++k) {
        const QList<Token> &item = selectItems[k];
        AccessColumnNames::Column column;
        const qsizetype n = item.size();
        if (n >= 2 && isWord(item[n - 2], "AS") && item[n - 1].kind == Token::Name)
            column.alias = item[n - 1].text;
        else if (n == 1 && item[0].kind == Token::Name)
            column.column = item[0].text;
        else if (n == 3 && item[0].kind == Token::Name && isSymbol(item[1], ".") && item[2].kind == Token::Name)
            column = {QString(), item[0].text, item[2].text};
        else if ((n == 1 && isSymbol(item[0], "*")) || (n == 3 && isSymbol(item[2], "*"))) {
            if (selectItems.size() > 1 || result.sources.size() > 1) {
                result.refusal = QStringLiteral("its * beside other columns may give two columns one name");
                return result;
            }
            continue;
        } else {
            result.refusal = QStringLiteral("a column of it has no name (an expression without AS)");
            return result;
        }
        columns.append(column);
        columnEnds.append(k < selectItemEnds.size() ? selectItemEnds[k] : -1);
    }
    const AccessColumnNames::Result named = AccessColumnNames::of(columns, m_dialect);
    if (!named.refusal.isEmpty()) {
        result.refusal = named.refusal;
        return result;
    }
    if (distinctRow && result.sources.size() > 1) {
        result.refusal = QStringLiteral("DISTINCTROW over more than one table is not translated");
        return result;
    }
    if (orderStart >= 0 && top.isEmpty()) {
        // A view has no order of its own; its readers give one.
        out = out.mid(0, orderStart);
        result.leftOut = QStringLiteral("its ORDER BY, since a view keeps no order");
    }
    if (!expressions.isEmpty()) {
        using Type = AccessQueryExpression::Type;
        const QHash<QString, QString> aliases = tableAliases(tokens);
        AccessQueryExpression::Columns columns;
        columns.sqlOf = [&](const QString &qualifier, const QString &column) {
            const QString name = m_dialect.destinationIdentifier(column);
            return qualifier.isEmpty() ? name : m_dialect.destinationIdentifier(qualifier) + u'.' + name;
        };
        columns.typeOf = [&](const QString &qualifier, const QString &column) {
            if (!m_columnTypes)
                return Type::Unknown;
            if (!qualifier.isEmpty())
                return m_columnTypes(aliases.value(qualifier.toLower(), qualifier), column).value_or(Type::Unknown);
            // A column without its table is the one table's of the query
            // that has it.
            std::optional<Type> found;
            int tables = 0;
            for (const QString &source : std::as_const(result.sources)) {
                if (const std::optional<Type> type = m_columnTypes(source, column)) {
                    found = type;
                    ++tables;
                }
            }
            return tables == 1 ? *found : Type::Unknown;
        };
        for (const PlacedExpression &expression : std::as_const(expressions)) {
            if (expression.piece >= out.size())
                continue;   // in the ORDER BY the view leaves out
            QString why;
            const std::optional<QString> sql =
                    expression.place == ExpressionPlace::Condition
                            ? AccessQueryExpression::condition(expression.text, columns, m_dialect, &why)
                            : AccessQueryExpression::value(expression.text, columns, m_dialect, &why);
            if (!sql) {
                result.refusal = QStringLiteral("its expression %1 uses %2").arg(expression.text, why);
                return result;
            }
            out[expression.piece] = *sql;
        }
    }
    // The names Access gives clashing columns, each after its column; from
    // the last, so that the places of the earlier ones stay.
    for (qsizetype k = columns.size() - 1; k >= 0; --k) {
        if (named.names[k].isEmpty())
            continue;
        if (columnEnds[k] < 0) {
            result.refusal = QStringLiteral("it reads no table (it has no FROM)");
            return result;
        }
        out.insert(columnEnds[k], QStringLiteral("AS"));
        out.insert(columnEnds[k] + 1, m_dialect.destinationIdentifier(named.names[k]));
    }
    QString select;
    for (const QString &piece : std::as_const(out)) {
        if (!select.isEmpty() && !select.endsWith(u'(') && !select.endsWith(u'.') && piece != QLatin1String(",")
            && piece != QLatin1String(")") && piece != QLatin1String("."))
            select += u' ';
        select += piece;
    }
    if (!top.isEmpty() && !words.limitClause.isEmpty())
        select += words.limitClause.arg(top);
    result.select = select;
    return result;
}
