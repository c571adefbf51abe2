// The SQL Server script of every Access fixture: every statement of the
// shapes SQL Server accepts (its own type names, names bracketed where they
// need it, N'' text, 0x binaries), and every insert holding exactly the values
// of its source row.
#include "Fixtures.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "converter/Converter.h"

#include <QRegularExpression>

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include "RequiredInCi.h"

namespace {

// A bare identifier, or a bracketed name of at least one character in which a closing bracket is
// doubled: [a]]b] is one name, a]b.
const QString name = QStringLiteral(R"((?:[A-Za-z_][A-Za-z0-9_]*|\[(?:[^\]]|\]\])+\]))");
const QString typeName = QStringLiteral(
        R"((?:smallint|int|bigint|tinyint|bit|float|decimal\(\d+,\d+\)|decimal|date|time|datetime2\(0\)|datetime2\(3\)|nchar\(\d+\)|nvarchar\(\d+\)|nvarchar\(max\)|varbinary\(max\)))");

// Matches a statement from end to end. A pattern with alternatives must keep them inside a group,
// since ^ and $ would otherwise bind to the first and last alternative alone.
QRegularExpression anchored(const QString &pattern)
{
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'));
}

// The leading blank belongs to the column, so after the " , " of createShape two blanks follow the
// comma: "Create table T( ID int NOT NULL ,  Code nvarchar(20) ) ". The blank at the end of that
// statement is required as well.
const QString column = QStringLiteral(" %1 %2(?: NOT NULL)?").arg(name, typeName);
const QRegularExpression dropShape = anchored(QStringLiteral("Drop table if exists %1;").arg(name));
const QRegularExpression settingShape = anchored(QStringLiteral("SET QUOTED_IDENTIFIER ON;"));
const QRegularExpression createShape =
        anchored(QStringLiteral(R"(Create table %1\(%2(?: , %2)* \) )").arg(name, column));
const QRegularExpression keyShape =
        anchored(QStringLiteral(R"(ALTER TABLE %1 ADD PRIMARY KEY \(%1(?:,%1)*\))").arg(name));
// The optional WHERE makes a filtered index. SQL Server counts nulls as equal in a unique index,
// so leaving null keys out lets several rows have none.
const QRegularExpression indexShape = anchored(
        QStringLiteral(R"(CREATE (?:UNIQUE )?INDEX %1 ON %1\(%1(?: DESC)?(?:,%1(?: DESC)?)*\)(?: WHERE %1 IS NOT NULL(?: AND %1 IS NOT NULL)*)?)")
                .arg(name));
// Left open at the end: valuesOf goes on from where this match stops, at the first literal.
const QRegularExpression insertStart(QStringLiteral(R"(^Insert into %1 values\()").arg(name));
// Words SQL Server reserves that Access allows as names; none may stand bare.
const QStringList reservedNames{QStringLiteral("order"), QStringLiteral("key"), QStringLiteral("group"),
                                QStringLiteral("user"), QStringLiteral("desc"), QStringLiteral("file"),
                                QStringLiteral("index"), QStringLiteral("table"), QStringLiteral("primary"),
                                QStringLiteral("select"), QStringLiteral("plan"), QStringLiteral("open"),
                                QStringLiteral("close"), QStringLiteral("current"), QStringLiteral("end")};

// The names a statement writes without brackets, found where names stand.
QStringList bareNames(const QString &statement)
{
    static const QRegularExpression bracketed(QStringLiteral(R"(\[(?:[^\]]|\]\])+\])"));
    // Each alternative is the text that can precede a name. The lookahead leaves the delimiter
    // unread, so in "(a,b)" the comma that ends a can still introduce b. The argument of
    // nvarchar(max) is picked up too, as "max", which is not among the reserved words.
    static const QRegularExpression bare(QStringLiteral(
            R"((?:^Create table |^Drop table if exists |^ALTER TABLE |INDEX | ON |\( |,  |\(|,| WHERE | AND )([A-Za-z_][A-Za-z0-9_]*)(?=[ (;),]|$))"));
    // Bracketed names shrink to [] first, so that words, commas or parentheses inside them are not
    // taken for bare names.
    const QString rest = QString(statement).replace(bracketed, QStringLiteral("[]"));
    QStringList names;
    for (const QRegularExpressionMatch &match : bare.globalMatch(rest))
        names << match.captured(1);
    return names;
}

struct Literal
{
    // National is N'' text and Quoted is plain '' text. Null is a kind of its own because its
    // empty text would otherwise look like N''.
    enum Kind { Null, National, Quoted, Binary } kind;
    QString text;   // the value the literal stands for
};

// The values of an insert statement, or nothing when it is not made of
// literals SQL Server reads.
std::optional<QList<Literal>> valuesOf(const QString &statement)
{
    const QRegularExpressionMatch start = insertStart.match(statement);
    if (!start.hasMatch())
        return std::nullopt;
    QList<Literal> values;
    qsizetype i = start.capturedEnd();
    // Expects at on the opening quote and leaves it just past the closing one; an unclosed literal
    // gives nothing.
    const auto quotedText = [&](qsizetype &at) -> std::optional<QString> {
        QString text;
        ++at;   // the opening quote
        while (at < statement.size()) {
            if (statement[at] == u'\'') {
                // A doubled quote is one quote of the text and must be tested before the closing
                // one: 'it''s' reads as it's, not as it followed by a stray literal.
                if (at + 1 < statement.size() && statement[at + 1] == u'\'') {
                    text += u'\'';
                    at += 2;
                    continue;
                }
                ++at;
                return text;
            }
            text += statement[at++];
        }
        return std::nullopt;
    };
    // Text with line breaks: CAST(N'a' AS nvarchar(max))+NCHAR(13)+N'b'
    static const QString castStart = QStringLiteral("CAST(N'");
    static const QString castEnd = QStringLiteral(" AS nvarchar(max))");
    static const QRegularExpression characterCall(QStringLiteral(R"(^\+NCHAR\((\d+)\))"));
    // Reads the whole chain as one value: the example above gives a, a carriage return and b. As
    // in quotedText, at ends just past what was read.
    const auto joinedText = [&](qsizetype &at) -> std::optional<QString> {
        // Moves 6 of the 7 characters of CAST(N' so that at stands on the quote, where quotedText
        // starts.
        at += castStart.size() - 1;
        std::optional<QString> text = quotedText(at);
        if (!text || statement.mid(at, castEnd.size()) != castEnd)
            return std::nullopt;
        at += castEnd.size();
        while (true) {
            // The view is cut at the current position because ^ matches the start of the subject,
            // not a match offset within it.
            const QRegularExpressionMatch call = characterCall.match(QStringView(statement).sliced(at));
            if (call.hasMatch()) {
                *text += QChar(call.captured(1).toUShort());
                at += call.capturedLength();
            } else if (statement.mid(at, 3) == QLatin1String("+N'")) {
                // Skips +N and stops on the quote.
                at += 2;
                const std::optional<QString> piece = quotedText(at);
                if (!piece)
                    return std::nullopt;
                *text += *piece;
            } else {
                // Whatever follows the chain is not judged here; the outer loop accepts only a
                // comma or the end of the statement.
                return text;
            }
        }
    };
    // Each pass reads one literal at i, then its separator. No blanks are skipped, so a blank
    // before or after a comma makes the statement unreadable.
    while (true) {
        if (statement.mid(i, castStart.size()) == castStart) {
            const std::optional<QString> text = joinedText(i);
            if (!text)
                return std::nullopt;
            values.append({Literal::National, *text});
        } else if (statement.mid(i, 4) == QLatin1String("NULL")) {
            values.append({Literal::Null, QString()});
            i += 4;
        } else if (statement.mid(i, 2) == QLatin1String("N'")) {
            ++i;
            const std::optional<QString> text = quotedText(i);
            if (!text)
                return std::nullopt;
            values.append({Literal::National, *text});
        } else if (statement.mid(i, 1) == QLatin1String("'")) {
            const std::optional<QString> text = quotedText(i);
            if (!text)
                return std::nullopt;
            values.append({Literal::Quoted, *text});
        } else if (statement.mid(i, 2) == QLatin1String("0x")) {
            // Upper-case digits only: a lower-case one ends the run and then fails the separator
            // test. The kept text leaves out 0x, and a lone 0x is an empty binary.
            qsizetype end = i + 2;
            while (end < statement.size() && QStringLiteral("0123456789ABCDEF").contains(statement[end]))
                ++end;
            values.append({Literal::Binary, statement.mid(i + 2, end - i - 2)});
            i = end;
        } else {
            return std::nullopt;
        }
        // Compares the whole remainder, so nothing may follow the closing parenthesis and
        // semicolon.
        if (statement.mid(i) == QLatin1String(");"))
            return values;
        if (statement.mid(i, 1) != QLatin1String(","))
            return std::nullopt;
        ++i;
    }
}

bool isBinary(int type)
{
    return type == Ado::adBinary || type == Ado::adVarBinary || type == Ado::adLongVarBinary;
}

// The types whose values are expected in plain quotes, such as '12'. A type that is neither here
// nor in isBinary is expected as N'' text.
bool isNumberOrDate(int type)
{
    switch (type) {
    case Ado::adBoolean:
    case Ado::adSmallInt:
    case Ado::adInteger:
    case Ado::adSingle:
    case Ado::adDouble:
    case Ado::adCurrency:
    case Ado::adDecimal:
    case Ado::adNumeric:
    case Ado::adDate:
    case Ado::adUnsignedTinyInt:
    case Ado::adBigInt:
        return true;
    default:
        return false;
    }
}

// The compared text of a literal, read as SQL Server reads it into a column
// of the source's type.
QString literalText(const Literal &literal, int type)
{
    if (literal.kind == Literal::Null)
        return Fixtures::nullText();
    // Floating values are compared by their bits, so that different spellings of one number agree:
    // 0.5 and 5E-1 in a single column both give "single 3f000000".
    if (type == Ado::adSingle || type == Ado::adDouble) {
        bool ok = false;
        const double number = literal.text.toDouble(&ok);
        // Puts the unreadable literal itself into the failure message of the comparison.
        if (!ok)
            return QStringLiteral("not a number: ") + literal.text;
        if (type == Ado::adSingle) {
            const float single = float(number);
            quint32 bits;
            std::memcpy(&bits, &single, sizeof bits);
            return QStringLiteral("single %1").arg(bits, 8, 16, QLatin1Char('0'));
        }
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        return QStringLiteral("double %1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    return literal.text;
}

class SqlServerScript : public testing::TestWithParam<std::string> {};

// Collects the statements convertTable reports for a table, then reads the same table again
// through a Recordset and walks both together, one insert to one row. This relies on both readings
// giving the rows in the same order.
TEST_P(SqlServerScript, everyStatementIsSqlServersAndHoldsTheSourceValues)
{
    // The empty parameter is the placeholder that the instantiation below supplies when there are
    // no fixtures.
    if (GetParam().empty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent: " << Fixtures::folder().toStdString();
    const FixtureFile fixture = Fixtures::file(GetParam());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    QString password = fixture.password;
    const bool opened = isTrue(conv.OpenSourceDB(fixture.path, password));
    // For a fixture marked unreadable, the refusal to open is the whole test.
    if (fixture.unreadable) {
        EXPECT_FALSE(opened);
        return;
    }
    ASSERT_TRUE(opened) << holder.messages.join(QLatin1Char('\n')).toStdString();

    QStringList entries;
    conv.GetSourceTables(entries);
    for (const QString &table : Fixtures::tableNames(entries)) {
        SCOPED_TRACE(GetParam() + ": " + table.toStdString());
        // The holder serves all tables of the file, so statements of the previous table must go
        // before the next conversion.
        holder.reported.clear();
        const TableConversionResult result = conv.convertTable(table, VbTrue, VbTrue, VbTrue);
        EXPECT_FALSE(result.failed()) << result.readError.toStdString() << result.firstUnwritableValue.toStdString();

        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(table), *conv.SourceDB());
        Fields &fields = rows.fields();
        qint64 inserts = 0;
        // as_const keeps the loop from detaching, and so copying, the shared Qt list.
        for (const QString &statement : std::as_const(holder.reported)) {
            // One statement, one line of the script.
            EXPECT_FALSE(statement.contains(u'\n') || statement.contains(u'\r')) << statement.left(400).toStdString();
            // A statement that is not an insert must match one of the five shapes in full. It uses
            // up no source row, hence the continue.
            if (!statement.startsWith(QLatin1String("Insert"))) {
                const bool known = dropShape.match(statement).hasMatch() || settingShape.match(statement).hasMatch()
                        || createShape.match(statement).hasMatch()
                        || keyShape.match(statement).hasMatch() || indexShape.match(statement).hasMatch();
                EXPECT_TRUE(known) << statement.toStdString();
                for (const QString &bareName : bareNames(statement))
                    EXPECT_FALSE(reservedNames.contains(bareName, Qt::CaseInsensitive)) << statement.toStdString();
                continue;
            }
            ++inserts;
            // Asserted rather than expected: past the last row there are no fields to compare
            // with. A failure here ends the test for the remaining tables too.
            ASSERT_FALSE(rows.eof()) << "more inserts than source rows";
            const std::optional<QList<Literal>> values = valuesOf(statement);
            ASSERT_TRUE(values.has_value()) << statement.left(400).toStdString();
            // Must hold before the loop, which indexes the literals by field number.
            ASSERT_EQ(values->size(), fields.count()) << statement.left(400).toStdString();
            for (int i = 0; i < fields.count(); ++i) {
                const Field &field = fields.item(i);
                const Literal &literal = (*values)[i];
                // A null field has no expected kind; the text comparison below decides whether its
                // literal is right.
                if (!field.isNull()) {
                    const Literal::Kind expected = isBinary(field.type()) ? Literal::Binary
                            : isNumberOrDate(field.type())                ? Literal::Quoted
                                                                          : Literal::National;
                    EXPECT_EQ(literal.kind, expected) << field.name().toStdString();
                }
                EXPECT_EQ(literalText(literal, field.type()), Fixtures::sourceText(field))
                        << "column " << field.name().toStdString();
            }
            // Advances once per insert, which keeps row and statement paired; eof after the loop
            // then shows that no source row was left without an insert.
            rows.moveNext();
        }
        EXPECT_TRUE(rows.eof()) << "fewer inserts than source rows";
        EXPECT_EQ(inserts, result.rowsRead);
        rows.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SqlServerScript,
                         testing::ValuesIn([] {
                             std::vector<std::string> names = Fixtures::fileNames();
                             // An empty list would generate no test at all, so a single empty name
                             // stands in and the absence shows up as a test.
                             return names.empty() ? std::vector<std::string>{std::string()} : names;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             // GoogleTest does not accept an empty test name, so the placeholder
                             // gets one of its own.
                             return info.param.empty() ? std::string("absent") : Fixtures::testName(info.param);
                         });

} // namespace
