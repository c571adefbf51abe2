// The target database on PostgreSQL: created when missing, kept when there,
// selected by connecting to it, and named exactly as given, capitals too
// (PostgreSQL folds an unquoted name to lower case) and backslashes too.
#include "Fixtures.h"
#include "ReadBack.h"

#include "connectivity/access/Connection.h"
#include "converter/Converter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(PostgreSqlDatabase, isCreatedOnceKeptAfterAndSelectedByItsExactName)
{
    const char *const variables[] = {"TABVAULT_TEST_PG_HOST", "TABVAULT_TEST_PG_PORT", "TABVAULT_TEST_PG_USER",
                                     "TABVAULT_TEST_PG_PASSWORD", nullptr};
    std::string why;
    READBACK_REQUIRE(ReadBack::environmentIsSet(variables, &why), why);

    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::PostgreSql);
    QString host = qEnvironmentVariable("TABVAULT_TEST_PG_HOST");
    QString user = qEnvironmentVariable("TABVAULT_TEST_PG_USER");
    QString password = qEnvironmentVariable("TABVAULT_TEST_PG_PASSWORD");
    qint32 port = qEnvironmentVariable("TABVAULT_TEST_PG_PORT").toInt();
    // Capitals, and a backslash, which a lookup must write as PostgreSQL
    // reads it for the second run to find the database again.
    for (const QString &base : {QStringLiteral("TvSales"), QStringLiteral("Tv\\back\\slash")}) {
        QString database = QStringLiteral("%1_%2").arg(base).arg(QCoreApplication::applicationPid());
        SCOPED_TRACE(database.toStdString());
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            QString maintenance = QStringLiteral("postgres");
            ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, maintenance)))
                    << holder.messages.join(QLatin1Char('\n')).toStdString();
            if (run == 0) {
                QString drop = QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(database);
                conv.ExecuteSQL(drop);
            }
            conv.createDB(database);
            ASSERT_TRUE(holder.messages.isEmpty()) << holder.messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(ReadBack::rowsOf(*conv.DestinationDB(), QStringLiteral("SELECT current_database()")),
                      QStringList{database});
            if (run == 0)
                conv.DestinationDB()->execute(QStringLiteral("CREATE TABLE kept (id integer)"));
            // The second run finds the database and what the first left in it.
            EXPECT_EQ(ReadBack::rowsOf(*conv.DestinationDB(),
                                       QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'kept'")),
                      QStringList{QStringLiteral("1")});
            conv.DestinationDB()->close();
        }
        QString maintenance = QStringLiteral("postgres");
        ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, maintenance)));
        QString drop = QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(database);
        conv.ExecuteSQL(drop);
        conv.DestinationDB()->close();
    }
}

} // namespace
