// Table names as the catalogue keeps them: a character outside the Basic
// Multilingual Plane and a NUL stay in the name (libmdb's own names turn
// the one into '?' and end at the other), so tables whose names differ are
// listed apart and each reads its own rows.
#include "JetDatabaseWriter.h"
#include "MdbToolsReference.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

QString jetText(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
}

// The user tables of a file and the rows each reads.
QMap<QString, qint64> tablesAndRows(const QString &file)
{
    Connection connection;
    connection.open(jetText(file));
    QStringList tables;
    for (auto catalogue = connection.openSchema(Ado::adSchemaTables); !catalogue->eof(); catalogue->moveNext())
        if (catalogue->fields().item(QStringLiteral("TABLE_TYPE")).value().toString() == QLatin1String("TABLE"))
            tables.append(catalogue->fields().item(QStringLiteral("TABLE_NAME")).value().toString());
    QMap<QString, qint64> rows;
    for (const QString &table : std::as_const(tables)) {
        Recordset recordset;
        recordset.open(SourceQuery::selectAll(table), connection);
        qint64 count = 0;
        for (; !recordset.eof(); recordset.moveNext())
            ++count;
        rows.insert(table, count);
    }
    return rows;
}

TEST(JetTableNames, namesOutsideTheBasicMultilingualPlaneStayApartWithTheirRows)
{
    if (MdbToolsReference::fixturesDir().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
    const QMap<QString, qint64> rows = tablesAndRows(MdbToolsReference::fixture(QStringLiteral("hostile/collidingNames.mdb")));
    const QString prefix(66, QLatin1Char('L'));
    const QMap<QString, qint64> expected{{prefix + QStringLiteral("_first"), 5},
                                         {prefix + QStringLiteral("_second"), 6},
                                         {QStringLiteral("Sales \U0001F600"), 7},
                                         {QStringLiteral("Sales \U0001F601"), 8}};
    EXPECT_EQ(rows, expected);
}

TEST(JetTableNames, aNulInANameKeepsTheWholeName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nul names.mdb"));
    const QString first = QStringLiteral("a") + QChar(0) + QStringLiteral("first");
    const QString second = QStringLiteral("a") + QChar(0) + QStringLiteral("second");
    {
        JetDatabaseWriter db(path);
        std::int64_t rows = 2;
        for (const QString &name : {first, second}) {
            TableSchema schema;
            schema.name = name;
            schema.columns = {{QStringLiteral("Id"), Jet4::TypeLong}};
            TableWriter &table = db.beginTable(schema);
            for (std::int64_t row = 1; row <= rows; ++row)
                table.addRow({row});
            ++rows;
        }
        db.finish();
    }
    const QMap<QString, qint64> expected{{first, 2}, {second, 3}};
    EXPECT_EQ(tablesAndRows(path), expected);
}

} // namespace
