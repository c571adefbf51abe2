// The saved queries of the hostile fixture (hostile/hostileNames.mdb) on the
// live MariaDB and PostgreSQL of the test run, in a SQLite file and in the
// SQL Server script: each becomes a view whose rows are those Access
// computes, or is refused with its reason; the table the queries aim at is
// whole after it. A join's ON that joins texts with & matches as Access's &
// does, not as a server's bitwise AND.
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"
#include "TestServer.h"

#include "connectivity/access/Connection.h"
#include "converter/Converter.h"
#include "engine/dialect/SqlDialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Converted in this order, and passed again to ConvRelationships. The second name carries a quote
// and a whole statement of its own, so converting the tables already tests how names are quoted.
const QStringList hostileTables = {QStringLiteral("victim"), QStringLiteral("x'); DROP TABLE victim; --"),
                                   QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("vals")};

// Each saved query and what Access gives: a view's rows (each "a|b",
// sorted), or part of the reason it is refused.
struct QueryOutcome
{
    const char *name;
    // Split at each comma to build the SELECT, so no column name listed here may hold one.
    const char *columns; // the view's columns as the destination names them, between commas; nullptr: refused
    // Compared with rows sorted by QStringList::sort, so they must stand here in plain character
    // order, capitals before small letters.
    QStringList rows;
    // Only a part of the reason, searched for in notConverted; nullptr for a query that becomes a
    // view.
    const char *refusal;
};

// The one list both tests check against: eleven queries, four with columns and seven refused. A
// query added to the fixture needs an entry here, and one that becomes a view also raises the
// count in expectEveryQueryViewedOrRefused.
const QList<QueryOutcome> &outcomes()
{
    static const QList<QueryOutcome> list = {
            {"qSemicolonWhere", nullptr, {}, "holds a ';' before its end"},
            {"qDropOtherSchema", nullptr, {}, "holds a ';' before its end"},
            {"qDropSchema", nullptr, {}, "holds a ';' before its end"},
            {"q]; DROP TABLE victim; --", "id,name", {"1|alpha", "2|bravo", "3|charlie"}, nullptr},
            {"qAliases", "tick`; DROP TABLE victim; --,dq\"; DROP TABLE victim; --",
             {"\"); DROP TABLE victim; --|'); DROP TABLE victim; --", "say \"hi\"|it's"}, nullptr},
            {"qJoinConcat", "Code,A,B", {"ab|a|b", "ef|e|f"}, nullptr},
            {"qLikeBackslash", nullptr, {}, "the Like pattern \"a\\b*\""},
            {"qLikeBrackets", nullptr, {}, "the Like pattern \"[a-b]*[!0-9]\""},
            {"qComments", nullptr, {}, "where a value should stand"},
            {"qCommentLiterals", "name", {"alpha", "bravo", "charlie"}, nullptr},
            {"qUnion", nullptr, {}, "holds a ';' before its end"},
    };
    return list;
}

// Equal sizes, together with every listed name being found, mean that no unlisted query came
// through. An ASSERT that fails here leaves only this function; the calling test goes on.
void expectEveryQueryViewedOrRefused(const RelationshipsResult &result)
{
    ASSERT_EQ(result.savedQueries.size(), outcomes().size());
    for (const QueryOutcome &outcome : outcomes()) {
        SCOPED_TRACE(outcome.name);
        const auto found = std::find_if(result.savedQueries.cbegin(), result.savedQueries.cend(),
                                        [&](const SavedQuery &q) { return q.name == QString::fromUtf8(outcome.name); });
        ASSERT_NE(found, result.savedQueries.cend());
        // A view must carry no reason at all, while a refused query must carry the expected one,
        // so a refusal for some other cause fails too.
        if (outcome.columns)
            EXPECT_EQ(found->notConverted.toStdString(), "");
        else
            EXPECT_NE(found->notConverted.indexOf(QString::fromUtf8(outcome.refusal)), -1) << found->notConverted.toStdString();
    }
    // The number of entries in outcomes() that have columns: the DROP TABLE name, qAliases,
    // qJoinConcat and qCommentLiterals.
    EXPECT_EQ(result.viewsCreated, 4);
}

class HostileQueryViews : public testing::TestWithParam<TestServer>
{
};

TEST_P(HostileQueryViews, giveAccessRowsOrAreRefusedWithTheReason)
{
    const TestServer &server = GetParam();
    // A null prefix marks the destination that is a file, SQLite, rather than a server with a
    // login.
    const bool file = server.prefix == nullptr;
    ServerLogin login(server.prefix);
    std::string why;
    READBACK_REQUIRE(login.isSet(&why), why);
    const FixtureFile hostile = Fixtures::file("hostile/hostileNames.mdb");
    READBACK_REQUIRE(QFile::exists(hostile.path), "the hostile fixture is absent: " + hostile.path.toStdString());
    QTemporaryDir folder;

    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(server.kind);
    conv.setConvertDesign(true);
    QString password;
    ASSERT_TRUE(isTrue(conv.OpenSourceDB(hostile.path, password)));
    // The process id keeps test runs that share one server out of each other's databases; the
    // SQLite file lies in the temporary folder, which goes away with the test.
    QString database = file ? folder.filePath(QStringLiteral("hostile.db"))
                            : QStringLiteral("tv_hostile_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));
    // The tables come before ConvRelationships because the views select from them.
    for (const QString &table : hostileTables)
        conv.convertTable(table, VbTrue, VbTrue, VbFalse);
    const RelationshipsResult result = conv.ConvRelationships(hostileTables, VbFalse);
    expectEveryQueryViewedOrRefused(result);

    Connection &destination = *conv.DestinationDB();
    const SqlDialect &dialect = conv.dialect();
    for (const QueryOutcome &outcome : outcomes()) {
        if (!outcome.columns)
            continue;
        SCOPED_TRACE(outcome.name);
        QStringList columns;
        // Each name goes through the dialect, as the view's own name does below, so the SELECT
        // asks for the names in the destination's form. That matters for the aliases of qAliases,
        // which hold a backtick, a double quote and semicolons.
        for (const QString &column : QString::fromUtf8(outcome.columns).split(u','))
            columns.append(dialect.destinationIdentifier(column));
        // The arg call with two texts fills both places in one pass, so a percent sign inside a
        // name could not be taken for a place to fill.
        QStringList rows = ReadBack::rowsOf(destination, QStringLiteral("SELECT %1 FROM %2")
                                                                 .arg(columns.join(QStringLiteral(", ")),
                                                                      dialect.destinationIdentifier(QString::fromUtf8(outcome.name))));
        // Without an ORDER BY the server may give the rows in any order, hence the sort before
        // comparing.
        rows.sort();
        EXPECT_EQ(rows, outcome.rows);
    }
    // Read after every view has been created and queried: had any DROP TABLE inside a name or a
    // query been run as a statement, this table would be gone or changed.
    QStringList victim = ReadBack::rowsOf(destination, QStringLiteral("SELECT id, name FROM victim"));
    victim.sort();
    EXPECT_EQ(victim, (QStringList{"1|alpha", "2|bravo", "3|charlie"}));
    // The row checks above are EXPECTs, so a wrong row is reported and the database is still
    // dropped.
    login.dropDatabase(conv, database);
}

// The prefix tells ServerLogin which server's settings to use; the null one makes the test take
// the file path.
const TestServer servers[] = {{"MariaDb", DestinationKind::MySql, "TABVAULT_TEST_MYSQL"},
                              {"PostgreSql", DestinationKind::PostgreSql, "TABVAULT_TEST_PG"},
                              {"Sqlite", DestinationKind::Sqlite, nullptr}};

INSTANTIATE_TEST_SUITE_P(Servers, HostileQueryViews, testing::ValuesIn(servers), TestServer::nameOf);

// The same in the SQL Server script, which the strict checker takes.
TEST(HostileQueryViewsScript, passesTheStrictSqlServerChecker)
{
    const FixtureFile hostile = Fixtures::file("hostile/hostileNames.mdb");
    READBACK_REQUIRE(QFile::exists(hostile.path), "the hostile fixture is absent: " + hostile.path.toStdString());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    conv.setConvertDesign(true);
    // The checks below read holder.reported, which fills through ExecuteInfo as the conversion
    // reports its statements.
    conv.setEventListener(&holder);
    QString password;
    ASSERT_TRUE(isTrue(conv.OpenSourceDB(hostile.path, password)));
    for (const QString &table : hostileTables)
        ASSERT_FALSE(conv.convertTable(table, VbTrue, VbTrue, VbTrue).failed()) << table.toStdString();
    // The same outcomes hold for the script, the count of four views included, though no server
    // runs them here.
    expectEveryQueryViewedOrRefused(conv.ConvRelationships(hostileTables, VbTrue));
    // The match is on a whole reported entry, so spacing, case and the GO line count. In SQL
    // Server + gives null when either side is null, whereas Access's & treats a null as empty text
    // unless both are null. So "a" & "b" joins to code "ab", a null with "x" gives "x", and two
    // nulls give null, which matches no code.
    EXPECT_TRUE(holder.reported.contains(QStringLiteral(
            "GO\r\nCREATE VIEW qjoinconcat AS SELECT [t].[code], [u].[a], [u].[b] FROM [t] INNER JOIN [u] ON ([t].[code] "
            "= CASE WHEN [u].[a] IS NULL AND [u].[b] IS NULL THEN NULL ELSE (COALESCE([u].[a], N'') + COALESCE([u].[b], "
            "N'')) END)")))
            << holder.reported.join(QLatin1Char('\n')).toStdString();
    // Takes everything reported, tables and views together, so the script is checked as a whole
    // and not only the view above.
    EXPECT_TRUE(ReadBack::passesStrictSqlServerCheck(holder.reported));
}

} // namespace
