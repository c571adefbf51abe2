// The query that reads a table back for its verification, for every table of
// every Access fixture, is one that SQL Server runs against the tables the
// script creates: the strict checker reads each as the body of a view, which
// it resolves table by table and column by column.
#include "Fixtures.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "converter/Converter.h"
#include "engine/verify/TableVerifier.h"
#include "tsqlcheck/TsqlCheck.h"

#include "RequiredInCi.h"

#include <gtest/gtest.h>

namespace {

class VerificationQuery : public testing::TestWithParam<std::string> {};

TEST_P(VerificationQuery, readsEveryColumnOfTheTablesTheSqlServerScriptCreates)
{
    if (GetParam().empty()) {
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder is absent: " << Fixtures::folder().toStdString();
    }
    const FixtureFile fixture = Fixtures::file(GetParam());
    if (fixture.unreadable)
        return;
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    QString password = fixture.password;
    ASSERT_TRUE(isTrue(conv.OpenSourceDB(fixture.path, password))) << holder.messages.join(u'\n').toStdString();

    QStringList entries;
    conv.GetSourceTables(entries);
    const QStringList tables = Fixtures::tableNames(entries);
    if (tables.isEmpty())
        return;
    QStringList script;
    QStringList views;
    for (const QString &table : tables) {
        holder.reported.clear();
        conv.convertTable(table, VbFalse, VbTrue, VbTrue);
        // As the run writes them into the script: each ending in ';'.
        for (const QString &statement : std::as_const(holder.reported))
            script << (statement.trimmed().endsWith(u';') ? statement : statement + u';');
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(table), *conv.SourceDB());
        views << QStringLiteral("GO") << QStringLiteral("CREATE VIEW [verify_%1] AS %2;")
                                                .arg(views.size() / 2)
                                                .arg(TableVerifier::readBackQuery(rows.fields(), table, conv.dialect()));
        rows.close();
    }
    const TsqlCheckResult checked = TsqlCheck::checkStatements(script + views);
    EXPECT_TRUE(checked.passed()) << checked.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VerificationQuery,
                         testing::ValuesIn([] {
                             std::vector<std::string> names = Fixtures::fileNames();
                             return names.empty() ? std::vector<std::string>{std::string()} : names;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param.empty() ? std::string("absent") : Fixtures::testName(info.param);
                         });

} // namespace
