// The converter's destination operations against a live MariaDB server:
// opening with good and bad logins, creating and selecting the target
// database, sending accepted and refused statements, listing databases; and
// that no database name, user name or password can change what a statement
// or a login does.
#include "QtPrinting.h"
#include "RecordingHolder.h"
#include "TestMariaDb.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QRegularExpression>
#include "TestParamName.h"

#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

// GoogleTest builds a new object of this class for each test, so the recorded messages, the pump
// count and the clean-up lists start empty every time. Tests act through the converter and check
// the outcome through server, whose queries do not depend on whether the converter's connection is
// open.
class MySqlDestination : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::optional<TestMariaDb> found = TestMariaDb::fromEnvironment();
        if (!found)
            TABVAULT_SKIP_UNLESS_CI() << TestMariaDb::skipReason().toStdString();
        // Reached only when a server was found. After a skip the member keeps its default value,
        // which TearDown relies on.
        server = *found;
        converter.setDestinationKind(DestinationKind::MySql);
    }

    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too; without a port there is no server to clean up.
        if (!server.port)
            return;
        // IF EXISTS lets a test register a name before creating it, or register one whose creation
        // is meant to fail.
        for (const QString &name : databasesToDrop)
            server.run(QStringLiteral("DROP DATABASE IF EXISTS ") + TestMariaDb::identifier(name));
        // Drops both accounts that createUser makes for a name.
        for (const QString &user : usersToDrop)
            for (const char *from : {"127.0.0.1", "localhost"})
                server.run(QStringLiteral("DROP USER IF EXISTS %1@'%2'").arg(TestMariaDb::literal(user), from));
    }

    // The order of arguments changes here: this helper takes the port before the user,
    // OpenDestinationDB takes it after the password. The database name stays empty, so a test that
    // needs a current database has to call createDB or SelectDB afterwards.
    VbBoolean open(QString host, qint32 port, QString user, QString pwd)
    {
        QString dbase;
        return converter.OpenDestinationDB(host, user, pwd, port, dbase);
    }
    VbBoolean openAsTestLogin() { return open(server.host, server.port, server.user, server.password); }

    bool destinationOpen() const { return converter.DestinationDB()->state() != Ado::adStateClosed; }

    // The first value of a query asked on the converter's own connection.
    QString askDestination(const QString &sql)
    {
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(sql, *converter.DestinationDB());
        // Read before the recordset is closed. No row and a NULL value both come back as an empty
        // string, so SELECT DATABASE() gives "" while no database is selected.
        const QString value = rows.eof() ? QString() : rows.fields().item(0).value().toString();
        rows.close();
        return value;
    }

    // Registers the name for dropping before the test can create the database, so an assertion
    // that ends the test early leaves nothing behind.
    QString newDatabaseName(const QString &stem)
    {
        const QString name = TestMariaDb::uniqueName(stem);
        databasesToDrop.append(name);
        return name;
    }

    // A login of the test's own with no privileges at all.
    void createUser(const QString &user, const QString &password)
    {
        // Registered before the first statement, so that a user created for just one of the two
        // hosts is dropped as well.
        usersToDrop.append(user);
        // MariaDB treats the same user name at two hosts as two accounts. A connection over
        // loopback can be matched to either, so both get the same password.
        for (const char *from : {"127.0.0.1", "localhost"}) {
            const QString error = server.run(QStringLiteral("CREATE USER %1@'%2' IDENTIFIED BY %3")
                                                     .arg(TestMariaDb::literal(user), from,
                                                          TestMariaDb::literal(password)));
            // A failed ASSERT returns from this helper, not from the test that called it; the test
            // goes on and fails at its login.
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }

    // Looks the name up in the server's own list as a quoted literal, so names holding quotes or
    // semicolons are looked up as they stand.
    bool databaseExists(const QString &name)
    {
        return server.column(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
                             + TestMariaDb::literal(name)).size() == 1;
    }

    TestMariaDb server;
    RecordingMessages messages;
    CountingPump pump;
    // Declared after messages and pump because it is constructed from them: members are
    // initialised in the order of declaration and destroyed in reverse, so both outlive the
    // converter.
    Converter converter{messages, pump};
    QStringList databasesToDrop;
    QStringList usersToDrop;
};

TEST_F(MySqlDestination, opensWithTheRightLoginAndShowsNothing)
{
    EXPECT_EQ(openAsTestLogin(), VbTrue);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_TRUE(destinationOpen());
    // The login's session speaks utf8mb4 throughout.
    EXPECT_EQ(askDestination(QStringLiteral("SELECT CONCAT_WS(',', @@character_set_client, "
                                            "@@character_set_connection, @@character_set_results)")),
              QStringLiteral("utf8mb4,utf8mb4,utf8mb4"));
}

TEST_F(MySqlDestination, theNamesOfThisMachineConnectOverLoopback)
{
    // The names below mean the machine the test runs on, so the expected login works only if the
    // test server listens there.
    if (server.host != QLatin1String("127.0.0.1"))
        GTEST_SKIP() << "the test server is not on the loopback address";
    // "LOCAL" shows that case does not matter. The same converter is opened again for each name,
    // so each round also replaces an open connection.
    for (const char *host : {"local", "(local)", ".", "LOCAL"}) {
        EXPECT_EQ(open(QString::fromLatin1(host), server.port, server.user, server.password), VbTrue) << host;
        EXPECT_TRUE(messages.shown.isEmpty()) << host << ": " << messages.shown.join('\n').toStdString();
    }
}

// Parameters are built when the tests are registered, before SetUp has read the test login. Empty
// strings therefore stand for values that are filled in when the test runs.
struct RefusedLogin
{
    const char *caseName;
    QString user;       // empty: the test login
    QString password;   // empty: the test login's name
};

class MySqlRefusedLogin : public MySqlDestination, public ::testing::WithParamInterface<RefusedLogin>
{
};

// The server's refusal never holds the password, so it is shown as the
// server wrote it: a mask over a word of it that happened to be the password
// would tell the reader what the password is.
TEST_P(MySqlRefusedLogin, showsTheServersTextAsWrittenAndStaysClosed)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);   // a failed open closes what was open before
    const RefusedLogin login = GetParam();
    const QString user = login.user.isEmpty() ? server.user : login.user;
    const QString password = login.password.isEmpty() ? server.user : login.password;

    EXPECT_EQ(open(server.host, server.port, user, password), VbFalse);
    ASSERT_EQ(messages.shown.size(), 1);
    const QString text = messages.shown.first();
    // The anchors demand the whole text and nothing around it. The user is escaped so that its
    // characters match literally, while the host may be whatever name the server saw. For
    // "nobody_here" the text has to begin "Access denied for user 'nobody_here'@'".
    const QRegularExpression refusal(QStringLiteral("^Access denied for user '%1'@'[^']+' \\(using password: YES\\)$")
                                             .arg(QRegularExpression::escape(user)));
    EXPECT_TRUE(refusal.match(text).hasMatch()) << text.toStdString();
    // An asterisk would be the trace of a mask. With the password "o", for example, masking would
    // hit letters of the server's own words.
    EXPECT_FALSE(text.contains(QLatin1Char('*'))) << text.toStdString();
    // The connection opened at the start has to be gone too, so later statements cannot run under
    // the earlier login.
    EXPECT_FALSE(destinationOpen());
}

INSTANTIATE_TEST_SUITE_P(
        Logins, MySqlRefusedLogin,
        ::testing::Values(RefusedLogin{"wrongPassword", QString(), QStringLiteral("not-the-Password-41")},
                          RefusedLogin{"unknownUser", QStringLiteral("nobody_here"), QStringLiteral("whatever-77")},
                          // The server names the user in its text; here that is the password too.
                          RefusedLogin{"userNamedLikeThePassword", QStringLiteral("Hunter2hunter"),
                                       QStringLiteral("Hunter2hunter")},
                          RefusedLogin{"passwordIsTheLoginsName", QString(), QString()},
                          // Pieces and words of the server's text.
                          RefusedLogin{"oneLetter", QString(), QStringLiteral("o")},
                          RefusedLogin{"twoLetters", QString(), QStringLiteral("se")},
                          RefusedLogin{"theWordPassword", QString(), QStringLiteral("password")},
                          RefusedLogin{"theWordYes", QString(), QStringLiteral("YES")},
                          RefusedLogin{"theWordFor", QString(), QStringLiteral("for")},
                          RefusedLogin{"theWordAccess", QString(), QStringLiteral("Access")},
                          RefusedLogin{"theWholeParenthesis", QString(), QStringLiteral("(using password: YES)")},
                          // Characters a pattern or a connection string would read as their own.
                          RefusedLogin{"patternCharacters", QString(), QStringLiteral(".*$1\\(?")},
                          RefusedLogin{"lookingLikeAKey", QString(), QStringLiteral("PWD={x};")}),
        [](const auto &info) { return std::string(info.param.caseName); });

TEST_F(MySqlDestination, aPortThatIsNoPortIsACleanRefusal)
{
    EXPECT_EQ(open(server.host, -1, server.user, server.password), VbFalse);
    ASSERT_EQ(messages.shown.size(), 1);
    // The text quotes the refused number and gives the accepted range, so the fault lies in the
    // argument and not in a server's answer.
    EXPECT_EQ(messages.shown.first(), QStringLiteral("The port \"-1\" is not a port number from 1 to 65535."));
    EXPECT_FALSE(destinationOpen());
}

TEST_F(MySqlDestination, reopensAfterASuccessfulOpen)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);
    // The server gives each connection its own number, so two different values prove that the
    // second open made a new session and did not reuse the first.
    const QString firstSession = askDestination(QStringLiteral("SELECT CONNECTION_ID()"));
    EXPECT_EQ(openAsTestLogin(), VbTrue);
    EXPECT_TRUE(messages.shown.isEmpty());
    const QString secondSession = askDestination(QStringLiteral("SELECT CONNECTION_ID()"));
    EXPECT_NE(firstSession, secondSession);
    // The first session is gone from the server, not left behind; the
    // server ends it once it has read the goodbye, so give it a moment.
    const QString stillThere = QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = ") + firstSession;
    // Asks at most 100 times with 50 ms between, about 5 seconds in all, and stops as soon as the
    // session is gone. The check after the loop decides the test.
    for (int i = 0; i < 100 && !server.column(stillThere).isEmpty(); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(server.column(stillThere).isEmpty());
}

TEST_F(MySqlDestination, createDbMakesAMissingDatabaseCurrent)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);
    QString name = newDatabaseName(QStringLiteral("tv_new"));
    // Makes sure that createDB has something to create; otherwise the test would pass over a
    // database left by someone else.
    ASSERT_FALSE(databaseExists(name));

    converter.createDB(name);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_TRUE(databaseExists(name));
    // Asked of the server and not of the converter's session, since it is the character set stored
    // with the database that counts.
    EXPECT_EQ(server.column(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                           "WHERE SCHEMA_NAME = ") + TestMariaDb::literal(name)),
              QStringList{QStringLiteral("utf8mb4")});
    EXPECT_EQ(askDestination(QStringLiteral("SELECT DATABASE()")), name);
    EXPECT_EQ(pump.count, 2);   // once at the end of SelectDB, once after it
    EXPECT_TRUE(destinationOpen());
}

TEST_F(MySqlDestination, createDbKeepsAnExistingDatabaseAndItsTables)
{
    QString name = newDatabaseName(QStringLiteral("tv_old"));
    // latin1 differs from the utf8mb4 that createDB gives a new database, so dropping and creating
    // it again, or altering it, would show in the check below. An empty result from run means that
    // the statement succeeded.
    ASSERT_EQ(server.run(QStringLiteral("CREATE DATABASE %1 CHARACTER SET latin1").arg(name)), QString());
    ASSERT_EQ(server.run(QStringLiteral("CREATE TABLE %1.kept (a INT)").arg(name)), QString());
    ASSERT_EQ(server.run(QStringLiteral("INSERT INTO %1.kept VALUES (7)").arg(name)), QString());
    ASSERT_EQ(openAsTestLogin(), VbTrue);

    converter.createDB(name);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_EQ(askDestination(QStringLiteral("SELECT DATABASE()")), name);
    // The table is named without its database, so the answer 7 shows both that the row survived
    // and that the existing database is the current one.
    EXPECT_EQ(askDestination(QStringLiteral("SELECT a FROM kept")), QStringLiteral("7"));
    EXPECT_EQ(server.column(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                           "WHERE SCHEMA_NAME = ") + TestMariaDb::literal(name)),
              QStringList{QStringLiteral("latin1")});
    EXPECT_EQ(pump.count, 2);
}

TEST_F(MySqlDestination, selectDbOfAMissingDatabaseGoesToTheCaller)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);
    // Taken straight from uniqueName because nothing is created and so nothing has to be dropped.
    QString name = TestMariaDb::uniqueName(QStringLiteral("tv_absent"));
    // SelectDB lets the error through to its caller and shows no message, unlike createDB, which
    // shows one. The connection stays open after it.
    EXPECT_THROW(converter.SelectDB(name), DbError);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(destinationOpen());
}

// Names that would end a quoted name or a statement if they were pasted in.
// Each becomes a database of exactly that name, made current, and the decoy
// next to it survives.
class MySqlHostileName : public MySqlDestination, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(MySqlHostileName, isOneDatabaseOfExactlyThatName)
{
    // The decoy really exists, so a DROP DATABASE that escaped from the name would have something
    // to remove and the loss would be seen.
    const QString decoy = newDatabaseName(QStringLiteral("tv_decoy"));
    ASSERT_EQ(server.run(QStringLiteral("CREATE DATABASE ") + decoy), QString());
    // The decoy's name replaces %1. With a decoy called tv_decoy_1, "tv_x; DROP DATABASE %1; --"
    // becomes "tv_x; DROP DATABASE tv_decoy_1; --", and that whole text has to be the name of one
    // database.
    QString name = QString::fromUtf8(GetParam()).arg(decoy);
    // Registered by hand, since the name does not come from newDatabaseName. TearDown quotes it as
    // an identifier, without which these names would break the DROP statement.
    databasesToDrop.append(name);
    ASSERT_EQ(openAsTestLogin(), VbTrue);

    converter.createDB(name);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_TRUE(databaseExists(name));
    EXPECT_TRUE(databaseExists(decoy));
    EXPECT_EQ(askDestination(QStringLiteral("SELECT DATABASE()")), name);

    // Later statements run in that database.
    QString create = QStringLiteral("CREATE TABLE landed (a INT)");
    converter.ExecuteSQL(create);
    // The schema is part of the condition because other databases on the server may hold a table
    // of the same name.
    EXPECT_EQ(server.column(QStringLiteral("SELECT TABLE_SCHEMA FROM information_schema.TABLES WHERE TABLE_NAME = 'landed'")
                            + QStringLiteral(" AND TABLE_SCHEMA = ") + TestMariaDb::literal(name)),
              QStringList{name});
}

// Between them the names hold a single quote, a double quote, a backtick, a semicolon, square
// brackets, a closing parenthesis, a comment sign and letters outside ASCII. Some are shaped to
// close a particular way of quoting and go on with a DROP.
INSTANTIATE_TEST_SUITE_P(Names, MySqlHostileName,
                         ::testing::Values("tv_q'uote_%1", "tv_semi;colon_%1", "tv_back`quote_%1",
                                           "tv_br]ack[et_%1", "tv_x; DROP DATABASE %1; --",
                                           "tv_x`; DROP DATABASE `%1", "tv_x'); DROP DATABASE %1; -- \"",
                                           "tv_Grüße_%1"),
                         TestParamName::printed);

TEST_F(MySqlDestination, executeSqlIgnoresRefusedStatementsAndRunsTheNext)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);
    QString name = newDatabaseName(QStringLiteral("tv_exec"));
    converter.createDB(name);
    ASSERT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();

    // The order matters: accepted statements follow refused ones, so the last row can be there
    // only if the run went on. The duplicate key needs the first INSERT to have worked.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY, b VARCHAR(40))"),
        QStringLiteral("INSERT INTO t VALUES (1, 'Grüße 😀')"),
        QStringLiteral("INSERT INTO no_such_table VALUES (1)"),   // refused
        QStringLiteral("THIS IS NOT SQL"),                         // refused
        QStringLiteral("INSERT INTO t VALUES (1, 'again')"),       // refused: duplicate key
        // One text is one statement: the second part does not ride along,
        // and the first does not pass for success either.
        QStringLiteral("INSERT INTO t VALUES (2, 'two'); INSERT INTO t VALUES (3, 'three')"),
        QStringLiteral("INSERT INTO t VALUES (4, 'four');"),
    };
    for (QString statement : statements)
        converter.ExecuteSQL(statement);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_TRUE(destinationOpen());
    // Rows 2 and 3 are both absent, so the text with two statements was refused as a whole. Row 4
    // shows that a single closing semicolon is accepted, and row 1 still holds its first text,
    // with the emoji intact.
    EXPECT_EQ(server.column(QStringLiteral("SELECT CONCAT(a, ':', b) FROM %1.t ORDER BY a").arg(name)),
              (QStringList{QStringLiteral("1:Grüße 😀"), QStringLiteral("4:four")}));
}

TEST_F(MySqlDestination, aRefusedStatementCarriesTheServersText)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);
    try {
        // Runs on the connection itself because ExecuteSQL swallows refusals, and the error's text
        // is what is tested here.
        converter.DestinationDB()->execute(QStringLiteral("SELECT * FROM no_db_at_all.no_table"));
        FAIL() << "the statement was accepted";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("no_db_at_all"))) << error.what();
    }
}

TEST_F(MySqlDestination, executeSqlWhileClosedFailsSilently)
{
    // Nothing has been opened in this test, so the statement has no connection to run on and the
    // name needs no clean-up.
    QString statement = QStringLiteral("CREATE DATABASE tv_never");
    converter.ExecuteSQL(statement);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(destinationOpen());
}

TEST_F(MySqlDestination, getMySqlDatabasesListsTheCreatedDatabase)
{
    ASSERT_EQ(openAsTestLogin(), VbTrue);
    QString name = newDatabaseName(QStringLiteral("tv_listed"));
    converter.createDB(name);

    // The old entry proves that the list is replaced and not added to.
    QStringList names{QStringLiteral("stale")};
    const qint32 count = converter.GetMySQLDatabases(names);

    // The returned count leaves out the empty element at index 0: with three databases the list
    // has four entries and the count is 3.
    EXPECT_EQ(count, names.size() - 1);
    EXPECT_EQ(names.first(), QString());   // element 0 stays empty
    EXPECT_TRUE(names.contains(name));
    EXPECT_FALSE(names.contains(QStringLiteral("stale")));
    EXPECT_TRUE(names.contains(QStringLiteral("information_schema")));
}

TEST_F(MySqlDestination, aRefusedCreateDbShowsOneMessageAndClosesTheDestination)
{
    const QString user = TestMariaDb::uniqueName(QStringLiteral("tv_plain"));
    const QString password = QStringLiteral("plain-Pass-9");
    // The user can log in but holds no privileges, so the open succeeds and the refusal comes from
    // creating the database.
    createUser(user, password);
    ASSERT_EQ(open(server.host, server.port, user, password), VbTrue);
    QString name = newDatabaseName(QStringLiteral("tv_forbidden"));

    converter.createDB(name);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().contains(QStringLiteral("Access denied"))) << messages.shown.first().toStdString();
    EXPECT_FALSE(destinationOpen());
    // Asked over the test's own connection, which still works after the converter has closed its
    // own.
    EXPECT_FALSE(databaseExists(name));

    // The run goes on; its statements fail silently.
    QString statement = QStringLiteral("CREATE TABLE t (a INT)");
    converter.ExecuteSQL(statement);
    // Still the one message from createDB: the statement after it added none.
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(MySqlDestination, createDbOnAClosedDestinationShowsOneMessage)
{
    QString name = TestMariaDb::uniqueName(QStringLiteral("tv_closed"));
    converter.createDB(name);
    // createDB turns the failure into a message even without a connection, so no exception reaches
    // the caller.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_FALSE(destinationOpen());
    EXPECT_FALSE(databaseExists(name));
}

// Logins whose names and passwords hold the characters of connection texts
// and statements: each logs in as itself, and only with its own password.
struct PunctuatedLogin
{
    const char *caseName;
    QString user;
    QString password;
};

class MySqlPunctuatedLogin : public MySqlDestination, public ::testing::WithParamInterface<PunctuatedLogin>
{
};

TEST_P(MySqlPunctuatedLogin, logsInAsItself)
{
    const QString user = TestMariaDb::uniqueName(GetParam().user);
    const QString password = GetParam().password;
    createUser(user, password);

    ASSERT_EQ(open(server.host, server.port, user, password), VbTrue)
            << messages.shown.join('\n').toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
    // CURRENT_USER() answers "user@host"; the part before the first @ is the name. This works as
    // long as no user in the cases holds an @ itself.
    EXPECT_EQ(askDestination(QStringLiteral("SELECT CURRENT_USER()")).section(QLatin1Char('@'), 0, 0), user);

    QStringList names;
    EXPECT_GE(converter.GetMySQLDatabases(names), 1);   // information_schema at least

    // A password that is nearly the same does not get in.
    EXPECT_EQ(open(server.host, server.port, user, password + QLatin1Char('x')), VbFalse);
    // No message had been shown up to here, so the one counted is the refusal just made.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_FALSE(messages.shown.first().contains(password)) << messages.shown.first().toStdString();
}

// Each password fails in its own way if it is not carried whole: read as keys, the second would
// name another server and another user, and trimming would take the outer blanks off the third.
// The last case puts the special characters in the user name instead.
INSTANTIATE_TEST_SUITE_P(
        Logins, MySqlPunctuatedLogin,
        ::testing::Values(
                PunctuatedLogin{"passwordWithEveryQuote", QStringLiteral("tv_pw"), QStringLiteral("p;w\"d'x}y{z")},
                PunctuatedLogin{"passwordLookingLikeKeys", QStringLiteral("tv_keys"),
                                QStringLiteral("a; Data Source=evil,1; User ID=root; Password=")},
                PunctuatedLogin{"passwordWithOuterBlanksAndBackslash", QStringLiteral("tv_blank"),
                                QStringLiteral(" back\\slash\" ")},
                PunctuatedLogin{"userWithQuoteAndSemicolon", QStringLiteral("tv;u's\"r"), QStringLiteral("{x}")}),
        [](const auto &info) { return std::string(info.param.caseName); });

} // namespace
