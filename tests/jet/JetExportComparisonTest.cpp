// Every value of every user table of every fixture, read through the Jet
// provider, against what mdb-export prints for it. Only formatting may differ:
// floating numbers are compared as numbers, decimals without trailing zeros,
// replication ids without their dashes. mdbtools prints dates outside about
// 1901-2037 wrongly; those are checked against the file's raw values in
// JetProviderTest instead.
#include "MdbToolsReference.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <cmath>
#include "RequiredInCi.h"

using namespace MdbToolsReference;

namespace {

// Cuts zeros only behind a decimal point, so "1.500" becomes "1.5" and "100" stays as it is.
// "2.000" loses its bare point as well and gives "2", and "-0.00" shrinks to "-0", which is then
// taken as plain "0".
QString withoutTrailingZeros(QString number)
{
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return number == QLatin1String("-0") ? QStringLiteral("0") : number;
}

// Empty when the value agrees with mdb-export's text, else why not.
QString disagreement(const Field &field, const std::optional<QString> &theirs)
{
    const QVariant &ours = field.value();
    // Past this line both sides hold a value, so reading the optional below is allowed. Two Nulls
    // agree; an empty string against a Null does not.
    if (ours.isNull() || !theirs)
        return ours.isNull() == !theirs ? QString() : QStringLiteral("Null on one side only");
    const QString &text = *theirs;
    // The whole texts are compared and only the message is cut to 200 characters, so two long
    // values can look alike in the message and still differ further on.
    auto differ = [&](const QString &mine) {
        return mine == text ? QString() : QStringLiteral("ours '%1', theirs '%2'").arg(mine.left(200), text.left(200));
    };
    switch (field.type()) {
    case Ado::adBoolean: return differ(ours.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case Ado::adSingle:
    case Ado::adDouble: {
        const double mine = ours.toDouble();
        const double other = text.toDouble();
        // The tolerance is relative for values above 1 and absolute below: a double of 5000 may be
        // off by 5e-6, one of 0.001 by 1e-9. Without the floor of 1.0 a value of zero would have
        // no tolerance at all.
        const double tolerance = (field.type() == Ado::adSingle ? 1e-6 : 1e-9) * std::max(1.0, std::fabs(mine));
        return std::fabs(mine - other) <= tolerance ? QString() : differ(QString::number(mine, 'g', 17));
    }
    case Ado::adNumeric:
        // Decimals stay text on both sides, since a detour through double could lose digits and
        // hide a real difference.
        return withoutTrailingZeros(ours.toString()) == withoutTrailingZeros(text) ? QString() : differ(ours.toString());
    case Ado::adDate: {
        const QDateTime when = ours.toDateTime();
        // The border years are left out too, so 1902 to 2036 is what gets compared here.
        if (when.date().year() <= 1901 || when.date().year() >= 2037)
            return QString();
        return differ(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case Ado::adGUID:
        return QString(ours.toString()).remove(QLatin1Char('-')).compare(QString(text).remove(QLatin1Char('-')),
                                                                          Qt::CaseInsensitive) == 0
                ? QString()
                : differ(ours.toString());
    // Bytes are compared as upper-case hex without separators: the bytes 0A and FF read "0AFF".
    case Ado::adVarBinary:
    case Ado::adLongVarBinary: return differ(QString::fromLatin1(ours.toByteArray().toHex().toUpper()));
    // Text, whole numbers, currency and the remaining types must match character for character.
    default: return differ(ours.toString());
    }
}

// The parameter is the fixture's file name, so each file is a test of its own and a failure in one
// does not stop the others.
class JetAgreesWithMdbExport : public testing::TestWithParam<QString> {};

TEST_P(JetAgreesWithMdbExport, onEveryValueOfEveryUserTable)
{
    if (fixturesDir().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
    const QString file = fixture(GetParam());
    QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
    if (GetParam() == QLatin1String("password.mdb"))
        text += QStringLiteral(";Jet OLEDB:Database Password=ucanaccess");
    Connection connection;
    connection.open(text);

    qint64 compared = 0;
    for (const QString &table : userTables(file)) {
        QStringList header;
        const QList<Row> expected = exportRows(file, table, &header);
        Recordset rows;
        rows.open(SourceQuery::selectAll(table), connection);
        // Rows are paired by position below, so unequal counts make the comparison pointless. The
        // assertion leaves the test, and the file's later tables are then not compared.
        ASSERT_EQ(rows.recordCount(), expected.size()) << table.toStdString();
        QStringList names;
        for (int i = 0; i < rows.fields().count(); ++i)
            names.append(rows.fields().item(i).name());
        // Columns are paired by index, so the names must agree in order as well as in content.
        ASSERT_EQ(names, header) << table.toStdString();

        int failures = 0;
        // Both readers must deliver rows in the same order, as no key is used to match them. The
        // count of failures starts afresh for each table, and ten of them end its loop.
        for (qsizetype r = 0; r < expected.size() && failures < 10; ++r, rows.moveNext()) {
            ASSERT_FALSE(rows.eof()) << table.toStdString() << " ends before row " << r;
            ASSERT_EQ(expected[r].size(), rows.fields().count()) << table.toStdString() << " row " << r;
            for (int c = 0; c < rows.fields().count(); ++c) {
                const QString why = disagreement(rows.fields().item(c), expected[r][c]);
                ++compared;
                // The counter rises only for a disagreement. Once it passes ten, the rest of that
                // row is still compared but no longer reported.
                if (!why.isEmpty() && ++failures <= 10)
                    ADD_FAILURE() << table.toStdString() << " row " << r << " column "
                                  << names[c].toStdString() << ": " << why.toStdString();
            }
        }
        EXPECT_TRUE(rows.eof()) << table.toStdString() << " has rows mdb-export does not";
    }
    // Puts the number of compared values into the test report, where a sudden drop would show that
    // less is being read.
    RecordProperty("values", int(compared));
}

QStringList readableFixtures()
{
    QStringList files = fixtureFiles();
    files.removeAll(QStringLiteral("db2007-enc.accdb"));
    // Without the fixtures folder the list would be empty and no test would exist to report the
    // skip. One stand-by name keeps a test that runs as far as the check of the folder.
    return files.isEmpty() ? QStringList{QStringLiteral("nwind.mdb")} : files;
}

std::string testName(const testing::TestParamInfo<QString> &info)
{
    std::string name = info.param.toStdString();
    // Test names may hold only letters, digits and underscores, so "a/b-c.mdb" becomes
    // "a_b_c_mdb". Two files whose names differ only in such characters would collide. The cast
    // matters because isalnum is undefined for negative char values.
    for (char &c : name)
        if (!std::isalnum(uchar(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetAgreesWithMdbExport, testing::ValuesIn(readableFixtures()), testName);

} // namespace
