// The SQL Server destination: the texts the converter builds for it, a failed
// open through the real ODBC driver stack, and, when TABVAULT_TEST_MSSQL_*
// names a server, the destination operations against it.
#include "QtPrinting.h"
#include "RecordingHolder.h"
#include "TdsTestServer.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"
#include "connectivity/sqlserver/SqlServerOdbcDriver.h"
#include "engine/dialect/SqlDialect.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <functional>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include "RequiredInCi.h"

namespace {

// One row of the table below: the arguments of destinationConnectionText in the order it takes
// them, then the whole text expected back.
struct ConnectionTextCase
{
    DestinationKind kind;
    QString host;
    qint32 port;
    QString user;
    QString pwd;
    QString expected;
};

// Pins the text as a whole, blanks around the first equals sign and the closing semicolon
// included, so a change of spacing or key order shows here even where the text would still parse.
// Edge values are written as they stand: port -1 gives "host,-1", and an empty password keeps its
// key, as "Password=;".
TEST(DestinationConnectionText, readsCharacterForCharacter)
{
    const QList<ConnectionTextCase> cases = {
        {DestinationKind::SqlServer, "local", 1433, "sa", "", "Provider = sqloledb; Data Source=local,1433; User ID=sa; Password=;"},
        {DestinationKind::SqlServer, "local", 1433, "sa", "secret", "Provider = sqloledb; Data Source=local,1433; User ID=sa; Password=secret;"},
        {DestinationKind::SqlServer, "(local)", 1433, "sa", "Pa55 word", "Provider = sqloledb; Data Source=(local),1433; User ID=sa; Password=Pa55 word;"},
        {DestinationKind::SqlServer, "db.example.org", 14330, "loader", "x", "Provider = sqloledb; Data Source=db.example.org,14330; User ID=loader; Password=x;"},
        {DestinationKind::SqlServer, "host", -1, "u", "p", "Provider = sqloledb; Data Source=host,-1; User ID=u; Password=p;"},
        {DestinationKind::SqlServer, "", 0, "", "", "Provider = sqloledb; Data Source=,0; User ID=; Password=;"},
        {DestinationKind::MySql, "local", 3306, "root", "secret", "Provider = MySQL; Data Source=local,3306; User ID=root; Password=secret;"},
    };
    for (const ConnectionTextCase &c : cases)
        EXPECT_EQ(Converter::destinationConnectionText(c.kind, c.host, c.port, c.user, c.pwd), c.expected)
                << c.expected.toStdString();
}

// Sends each value through the builder and back through ConnectionText::parse. What counts is that
// the two agree on quoting, not what the quoted text looks like. Host, user and password carry the
// value at once, so a pair that ended early would also spoil the ones after it.
TEST(DestinationConnectionText, punctuatedValuesReadBackUnchanged)
{
    // Each value but the last holds something a bare value cannot carry: the separator, a quote,
    // blanks at the ends, a whole second pair, braces. The last is a null QString, which == treats
    // as equal to an empty one, so either may come back.
    const QStringList values = {QStringLiteral("a;b"), QStringLiteral("q\"uo'te"), QStringLiteral(" blank "),
                                QStringLiteral("x; Password=evil"), QStringLiteral("}{;\"'"), QString()};
    for (const QString &value : values) {
        const ConnectionText text = ConnectionText::parse(
                Converter::destinationConnectionText(DestinationKind::SqlServer, value, 1433, value, value));
        EXPECT_EQ(text.provider(), QStringLiteral("sqloledb"));
        // Host and port share one value: "a;b" must read back as "a;b,1433", with the separator
        // kept inside and the port still at the end.
        EXPECT_EQ(text.value(QStringLiteral("Data Source")), value + QStringLiteral(",1433"));
        EXPECT_EQ(text.value(QStringLiteral("User ID")), value);
        EXPECT_EQ(text.value(QStringLiteral("Password")), value);
    }
}

// These names need no quoting and must appear bare. A name that does need it is tried on a real
// server in createDbCreatesSelectsAndKeeps.
TEST(DestinationStatements, plainNamesReadCharacterForCharacter)
{
    const SqlDialect &sqlServer = SqlDialect::of(DestinationKind::SqlServer);
    const SqlDialect &mySql = SqlDialect::of(DestinationKind::MySql);
    // The two blanks before "create database" are part of the expected text.
    EXPECT_EQ(sqlServer.createDatabaseStatement(QStringLiteral("Shop")),
              QStringLiteral("if not exists(select * from sys.databases where name = 'Shop')  create database Shop"));
    EXPECT_EQ(sqlServer.selectDatabaseStatement(QStringLiteral("Shop")), QStringLiteral("USE Shop;"));
    EXPECT_EQ(mySql.createDatabaseStatement(QStringLiteral("Shop")),
              QStringLiteral("CREATE DATABASE IF NOT EXISTS Shop CHARACTER SET utf8mb4"));
    EXPECT_EQ(mySql.selectDatabaseStatement(QStringLiteral("Shop")), QStringLiteral("USE Shop;"));
}

// A loopback port that nothing listens on: bound, read, and let go again.
int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave sin_port at 0, which asks bind for any free port; getsockname then writes
    // the chosen one back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        // Bind never hands out port 0, so it can stand for failure, and callers assert against it
        // before use.
        return 0;
    }
    ::close(fd);
    // The port was copied into address, so it can still be read after the close; it is in network
    // byte order until ntohs turns it.
    return ntohs(address.sin_port);
}

// Runs a real Converter with recorders in place of its holder. A new fixture is made for each
// test, so the messages start empty there, but within one test they add up: a test that opens more
// than once clears messages.shown before it counts again.
class SqlServerOffline : public ::testing::Test
{
protected:
    // The arguments are copies, so nothing the converter does to them reaches the caller. Their
    // order changes on the way: the converter takes user and password before the port, and last a
    // database name, left empty here.
    VbBoolean open(QString host, qint32 port, QString user, QString pwd)
    {
        QString dbase;
        return converter.OpenDestinationDB(host, user, pwd, port, dbase);
    }
    // Asks the converter's own connection, so a failed open that left it open behind its VbFalse
    // would be caught.
    bool destinationOpen() const { return converter.DestinationDB()->state() != Ado::adStateClosed; }

    // The recorders are declared before the converter because members are built in order of
    // declaration and destroyed in reverse: the converter is handed both when built, and they must
    // still exist when it goes.
    RecordingMessages messages;
    CountingPump pump;
    Converter converter{messages, pump};
};

// Nothing listens on the port, so every spelling of the host has to fail with one message. The
// password is looked for in that message whichever driver is in use.
TEST_F(SqlServerOffline, aClosedPortGivesTheDriversTextAndFalse)
{
    const int port = closedLoopbackPort();
    ASSERT_NE(port, 0);
    const QString password = QStringLiteral("Sup3r-secret-pw");
    // Four spellings of this machine. With FreeTDS the expected text is that of a failed
    // connection, so "local", "(local)" and "." must not end as unknown host names.
    for (const char *host : {"127.0.0.1", "local", "(local)", "."}) {
        messages.shown.clear();
        EXPECT_EQ(open(QString::fromLatin1(host), port, QStringLiteral("sa"), password), VbFalse) << host;
        // ASSERT and not EXPECT, because first() on an empty list is not allowed.
        ASSERT_EQ(messages.shown.size(), 1) << host;
        const QString text = messages.shown.first();
        // The wording is pinned for FreeTDS alone; from another driver it is enough that some text
        // arrives.
        if (!SqlServerOdbcDriver::find().isFreeTds()) {
            EXPECT_FALSE(text.isEmpty());
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Unable to connect: Adaptive Server is unavailable or does not exist")))
                    << text.toStdString();
        }
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
        EXPECT_FALSE(destinationOpen());
    }
}

// Values that would end their pair early under one of the two parsers of the
// connection string and load another library or name another server. The
// open must fail as a login to the closed port fails, or be refused before it;
// the driver manager must never get to load anything else.
TEST_F(SqlServerOffline, noValueCanAddConnectionKeys)
{
    const int port = closedLoopbackPort();
    ASSERT_NE(port, 0);
    // In ODBC's syntax a bare value ends at a semicolon, a braced one at a single closing brace,
    // and a doubled brace stands for one. The values go through these cases, so a reader that
    // follows only one of the rules still meets a value that would end early for it.
    const QStringList values = {
        QStringLiteral("sa;DRIVER=/nonexistent/evil.so"),
        QStringLiteral("sa}DRIVER=/nonexistent/evil.so"),
        QStringLiteral("sa};DRIVER=/nonexistent/evil.so"),
        QStringLiteral("sa}};DRIVER=/nonexistent/evil.so;"),
        QStringLiteral("{sa};DRIVER={/nonexistent/evil.so}"),
    };
    for (const QString &value : values) {
        // Field 0 puts the value in the user and field 1 in the password, while the other keeps a
        // plain one. A failure therefore points at one place; five values make ten opens.
        for (int field = 0; field < 2; ++field) {
            messages.shown.clear();
            const QString user = field == 0 ? value : QStringLiteral("sa");
            const QString password = field == 1 ? value : QStringLiteral("pw");
            EXPECT_EQ(open(QStringLiteral("127.0.0.1"), port, user, password), VbFalse);
            ASSERT_EQ(messages.shown.size(), 1);
            const QString text = messages.shown.first();
            // Every value holds this word, so its absence shows that neither the value nor the
            // library it names got into the message.
            EXPECT_FALSE(text.contains(QStringLiteral("evil"))) << value.toStdString() << ": " << text.toStdString();
            // This is unixODBC's wording for a driver library it could not load, so an attempt is
            // noticed even if the message gives another path.
            EXPECT_FALSE(text.contains(QStringLiteral("Can't open lib"))) << text.toStdString();
            EXPECT_FALSE(destinationOpen());
        }
    }
}

// The expected text has no driver prefix and no FreeTDS check stands before it, so the refusal
// must read the same with any driver.
TEST_F(SqlServerOffline, aHostThatIsNoHostIsACleanRefusal)
{
    EXPECT_EQ(open(QString(), 1433, QStringLiteral("sa"), QString()), VbFalse);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first(), QStringLiteral("No server is named: the host is empty."));
}

// The login that reaches the server through Qt, unixODBC and FreeTDS is the
// one given, character for character, whatever punctuation it holds.
TEST_F(SqlServerOffline, theLoginArrivesAsGiven)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "the login is read off the wire from FreeTDS only";
    struct LoginCase
    {
        QString user;
        QString password;
    };
    // The rows cover an empty password, separators with a second key, both quotes, blanks at the
    // ends, and a brace at the start, in the middle and at the end. The euro sign lies outside
    // Latin-1, so a narrowing to that character set on the way would show.
    const QList<LoginCase> cases = {
        {"sa", "plain"},
        {"sa", ""},
        {"u;PWD=evil", "p;w\"d'x{y=z"},
        {"{brace", " outer blanks "},
        {"close}brace", "end}"},
        {"Grüße", "pässwörd€"},
        {"sa", "a}b=c"},
    };
    for (const LoginCase &c : cases) {
        // A new server for each case, so lastLogin cannot be one left over from the case before.
        TdsTestServer server;
        ASSERT_NE(server.port(), 0);
        // The open is expected to fail although the login arrives; the test looks at what was
        // sent, not at the outcome.
        server.hangUpAfterLogins();
        messages.shown.clear();
        EXPECT_EQ(open(QStringLiteral("127.0.0.1"), server.port(), c.user, c.password), VbFalse);
        // Comes before lastLogin, so that the server is done with its client when its record is
        // read.
        ASSERT_TRUE(server.waitForClients(10000));
        const std::optional<TdsTestServer::Login> login = server.lastLogin();
        ASSERT_TRUE(login.has_value()) << c.user.toStdString() << ": " << messages.shown.join('\n').toStdString();
        EXPECT_EQ(login->user, c.user);
        EXPECT_EQ(login->password, c.password);
        ASSERT_EQ(messages.shown.size(), 1);
        // Every string contains the empty one, so this check would fail for the case with no
        // password.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(messages.shown.first().contains(c.password)) << messages.shown.first().toStdString();
        }
    }
}

// The server's reason for a refused login reaches the user, before the
// driver's own summary, each record once; the login is made once only, since
// a lock-out policy counts every failure. A login the server takes opens.
TEST_F(SqlServerOffline, aRefusedLoginGivesTheServersReasonAndIsTriedOnce)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "the records are FreeTDS's reading of the double's answer";
    TdsTestServer server;
    ASSERT_NE(server.port(), 0);
    server.refuseLogins();
    EXPECT_EQ(open(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sa"), QStringLiteral("Wrong-pw-7")),
              VbFalse);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first(), QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'sa'.\n"
                                                     "[FreeTDS][SQL Server]Unable to connect to data source"));
    EXPECT_FALSE(destinationOpen());
    ASSERT_TRUE(server.waitForClients(10000));
    // Read after the wait, so a second try made during the open would be in the count.
    EXPECT_EQ(server.logins(), 1);

    // A second server, left at its defaults, takes the login. The converter is the same one, so
    // this also shows that a refused open does not keep it from opening later.
    TdsTestServer taking;
    ASSERT_NE(taking.port(), 0);
    messages.shown.clear();
    EXPECT_EQ(open(QStringLiteral("127.0.0.1"), taking.port(), QStringLiteral("sa"), QStringLiteral("Right-pw-7")),
              VbTrue) << messages.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(destinationOpen());
    EXPECT_TRUE(messages.shown.isEmpty());
    // Closed before the wait, so that the server is waited for only once its client has gone.
    converter.DestinationDB()->close();
    EXPECT_TRUE(taking.waitForClients(10000));
}

// Where no server answers, the driver's own records, all of them, in order.
TEST_F(SqlServerOffline, noServerGivesEveryRecordOfTheDriver)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "the texts are FreeTDS's";
    const int port = closedLoopbackPort();
    ASSERT_NE(port, 0);
    struct Case
    {
        QString host;
        qint32 port;
        QString text;
    };
    // The two cases give their records in opposite order: for the closed port the reason comes
    // before the summary, for the unknown host after it. The converter must pass on the driver's
    // order and not sort. Names ending in .invalid are reserved never to resolve.
    const QList<Case> cases = {
        {QStringLiteral("127.0.0.1"), port,
         QStringLiteral("[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist\n"
                        "[FreeTDS][SQL Server]Unable to connect to data source")},
        {QStringLiteral("no-such-host.invalid"), 1433,
         QStringLiteral("[FreeTDS][SQL Server]Unable to connect to data source\n"
                        "[FreeTDS][SQL Server]Unknown host machine name.")},
    };
    for (const Case &c : cases) {
        messages.shown.clear();
        EXPECT_EQ(open(c.host, c.port, QStringLiteral("sa"), QStringLiteral("pw")), VbFalse);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first(), c.text) << c.host.toStdString();
    }
}

// A refused statement gives the server's every error, in order, through our
// own statements and through the reads of Qt's driver alike.
TEST_F(SqlServerOffline, aRefusedStatementGivesEveryErrorOfTheServerInOrder)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "the records are FreeTDS's reading of the double's answer";
    TdsTestServer server;
    ASSERT_NE(server.port(), 0);
    // Returning nullopt lets a statement through and a text refuses it. Only statements with the
    // marker are refused, so whatever is sent while opening still passes. The text has two lines,
    // and each is expected back as a record with its own driver prefix.
    server.setRefusal([](const QString &statement) -> std::optional<QString> {
        if (!statement.contains(QLatin1String("refuse me")))
            return std::nullopt;
        return QStringLiteral("The INSERT statement conflicted with the CHECK constraint \"ck\".\n"
                              "The statement has been terminated.");
    });
    ASSERT_EQ(open(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sa"), QStringLiteral("pw")), VbTrue)
            << messages.shown.join(QLatin1Char('\n')).toStdString();
    const QString expected = QStringLiteral("[FreeTDS][SQL Server]The INSERT statement conflicted with the CHECK "
                                            "constraint \"ck\".\n"
                                            "[FreeTDS][SQL Server]The statement has been terminated.");
    // Turns both outcomes into text: a DbError gives its description, and a statement that goes
    // through gives "not refused", which then fails the comparison readably.
    const auto refusalOf = [](const std::function<void()> &run) {
        try {
            run();
        } catch (const DbError &error) {
            return error.description();
        }
        return QStringLiteral("not refused");
    };
    Connection &destination = *converter.DestinationDB();
    EXPECT_EQ(refusalOf([&] { destination.execute(QStringLiteral("Insert into t values ('refuse me')")); }), expected);
    EXPECT_EQ(refusalOf([&] { destination.stream(QStringLiteral("Select 'refuse me'")); }), expected);
    destination.close();
    EXPECT_TRUE(server.waitForClients(10000));
}

// A query's rows read on our own statements arrive whole and exact: whole
// numbers, Yes/No, the bits of a double, text and bytes longer than one
// piece of the driver's reading, and Null in every kind of column.
TEST_F(SqlServerOffline, aQueryReadsEveryKindOfValueWhole)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "the result is FreeTDS's reading of the double's answer";
    using Kind = TdsTestServer::Column::Kind;
    // The order here is shared by full, empty and the list of types below, and notes is also read
    // by its index, 5. A new column has to be added to all of them at the same place.
    const QList<TdsTestServer::Column> columns = {
        {QStringLiteral("id"), Kind::Int},        {QStringLiteral("big"), Kind::BigInt},
        {QStringLiteral("done"), Kind::Bit},      {QStringLiteral("ratio"), Kind::Float},
        {QStringLiteral("name"), Kind::Text},     {QStringLiteral("notes"), Kind::LongText},
        {QStringLiteral("picture"), Kind::Bytes},
    };
    // Each round adds 11 to 14 UTF-16 units, over forty thousand in all. The emoji takes two units
    // and its position shifts with the digits, so a piece of the reading may end between its
    // halves.
    QString notes;
    for (int i = 0; i < 3000; ++i)
        notes += QStringLiteral("Αθήνα %1 \U0001F600 ").arg(i);
    // 7 and 256 share no factor, so every byte value occurs, zero included, before the pattern
    // repeats after 256 bytes: 0, 7, 14 and so on, with i = 37 giving 259 - 256 = 3. Bytes cut at
    // a zero or read as text would differ.
    QByteArray picture;
    for (int i = 0; i < 50000; ++i)
        picture.append(char(i * 7 % 256));
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; a detour through
    // one would give ...992. 0.1 has no exact binary form, so a detour through short decimal text
    // or a float could change its bits.
    const TdsTestServer::Row full = {qint32(-7), qint64(9007199254740993LL), true, 0.1,
                                     QStringLiteral("Grüße 'x'"), notes, picture};
    const TdsTestServer::Row empty = {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    TdsTestServer server;
    ASSERT_NE(server.port(), 0);
    server.answerQueriesContaining(QStringLiteral("FROM typed"), columns, {full, empty});
    ASSERT_EQ(open(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sa"), QStringLiteral("pw")), VbTrue)
            << messages.shown.join(QLatin1Char('\n')).toStdString();
    Connection &destination = *converter.DestinationDB();

    // ASSERT_EQ leaves only this lambda, not the test: after a wrong size the loop is skipped, so
    // it cannot index past the end, and the test goes on.
    const auto expectRow = [](const QVariantList &got, const TdsTestServer::Row &sent) {
        ASSERT_EQ(got.size(), sent.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].isNull(), sent[i].isNull());
            // A Null is sent as a QVariant without a type, so there is no type or value to
            // compare.
            if (sent[i].isNull())
                continue;
            // Checked apart from the value because QVariant's == also holds between different
            // number types, such as an int and a qint64 that are both -7.
            EXPECT_EQ(got[i].metaType(), sent[i].metaType()) << got[i].metaType().name();
            EXPECT_TRUE(got[i] == sent[i]) << got[i].toString().left(80).toStdString();
        }
    };
    {
        // The enclosing braces destroy the stream before the Recordset below runs its query, so
        // the two results are never open side by side on one connection.
        const std::unique_ptr<RowStream> rows = destination.stream(QStringLiteral("SELECT * FROM typed"));
        QVariantList values;
        ASSERT_TRUE(rows->fetch(values));
        expectRow(values, full);
        // The same list is handed in again, so fetch must replace the first row: appended values
        // would make 14 entries instead of 7.
        ASSERT_TRUE(rows->fetch(values));
        expectRow(values, empty);
        EXPECT_FALSE(rows->fetch(values));
    }
    Recordset rows;
    rows.open(QStringLiteral("SELECT * FROM typed"), destination);
    EXPECT_EQ(rows.recordCount(), 2);
    ASSERT_EQ(rows.fields().count(), columns.size());
    // FreeTDS describes the (max) types as their short forms.
    const QList<int> types = {Ado::adInteger, Ado::adBigInt, Ado::adBoolean, Ado::adDouble,
                              Ado::adVarWChar, Ado::adVarWChar, Ado::adVarBinary};
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(rows.fields().item(i).name(), columns[i].name);
        EXPECT_EQ(rows.fields().item(i).type(), types[i]) << i;
    }
    // After open the Recordset stands on its first row, so this is the long text of full and not
    // the Null of empty.
    EXPECT_EQ(rows.fields().item(5).value().toString(), notes);
    rows.close();
    // A query that gives no result has no rows.
    Recordset none;
    // This statement gives no columns at all, unlike a select that finds nothing; eof() must be
    // true straight after open all the same.
    none.open(QStringLiteral("SET NOCOUNT ON"), destination);
    EXPECT_TRUE(none.eof());
    none.close();
    destination.close();
    EXPECT_TRUE(server.waitForClients(10000));
}

// A value FreeTDS cannot be handed safely is refused before anything is sent.
TEST_F(SqlServerOffline, aLoginFreeTdsCannotCarryIsRefusedBeforeConnecting)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "only FreeTDS reads braces its own way";
    TdsTestServer server;
    ASSERT_NE(server.port(), 0);
    server.hangUpAfterLogins();
    EXPECT_EQ(open(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sa"), QStringLiteral("x};SERVER=evil")),
              VbFalse);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(QStringLiteral("The FreeTDS ODBC driver cannot be given the password")))
            << messages.shown.first().toStdString();
    EXPECT_FALSE(messages.shown.first().contains(QStringLiteral("evil")));
    // The refusal comes before connecting, so the wait has to succeed even though no client is
    // expected.
    ASSERT_TRUE(server.waitForClients(10000));
    EXPECT_FALSE(server.lastLogin().has_value()) << "a login reached the server";
    // The server was there all along: a login it can be given arrives.
    QString host = QStringLiteral("127.0.0.1");
    qint32 port = server.port();
    QString user = QStringLiteral("sa"), pwd = QStringLiteral("x"), dbase;
    // The result is not looked at, since the server is still set to hang up after logins; what
    // counts is that this login arrives.
    converter.OpenDestinationDB(host, user, pwd, port, dbase);
    ASSERT_TRUE(server.waitForClients(10000));
    ASSERT_TRUE(server.lastLogin().has_value());
    EXPECT_EQ(server.lastLogin()->password, QStringLiteral("x"));
}

// The live suite: a real SQL Server named by TABVAULT_TEST_MSSQL_HOST, _PORT,
// _USER and _PASSWORD.
class SqlServerLive : public SqlServerOffline
{
protected:
    // GTEST_SKIP returns from here and keeps the test body from running, but gtest still calls
    // TearDown, which is why that checks for an empty host again.
    void SetUp() override
    {
        host = qEnvironmentVariable("TABVAULT_TEST_MSSQL_HOST");
        if (host.isEmpty())
            GTEST_SKIP() << "TABVAULT_TEST_MSSQL_HOST/PORT/USER/PASSWORD name no SQL Server";
        // Gives 0 for a variable that is unset or not a number, so both cases fall back to 1433.
        port = qEnvironmentVariableIntValue("TABVAULT_TEST_MSSQL_PORT");
        if (port == 0)
            port = 1433;
        user = qEnvironmentVariable("TABVAULT_TEST_MSSQL_USER");
        password = qEnvironmentVariable("TABVAULT_TEST_MSSQL_PASSWORD");
    }
    void TearDown() override
    {
        if (host.isEmpty())
            return;
        // Opens anew for each name because SQL Server will not drop a database in use, and
        // createDB leaves the session inside the one it made. If an open fails, the remaining
        // names are left undropped.
        for (const QString &name : databasesToDrop) {
            if (open(host, port, user, password) != VbTrue)
                return;
            // The name is quoted in two ways: the string literal doubles ', the brackets double ].
            // So q'uo]te becomes N'q''uo]te' and [q'uo]]te]. The copies are needed because replace
            // changes its string in place. DB_ID is null for a database that was never made, and
            // the drop is then passed over.
            QString drop = QStringLiteral("IF DB_ID(N'%1') IS NOT NULL DROP DATABASE [%2]")
                                   .arg(QString(name).replace("'", "''"), QString(name).replace("]", "]]"));
            converter.ExecuteSQL(drop);
        }
    }
    VbBoolean openLive() { return open(host, port, user, password); }
    // Reads the first field of the first row over the converter's own connection, so it answers
    // for the session as createDB left it. No row gives a null string.
    QString askDestination(const QString &sql)
    {
        Recordset rows;
        rows.open(sql, *converter.DestinationDB());
        const QString value = rows.eof() ? QString() : rows.fields().item(0).value().toString();
        rows.close();
        return value;
    }
    // Process id and a random number from 0 to 999999 keep runs on a shared server apart. The name
    // goes on the drop list before anything is created, so the database is dropped even when the
    // test stops at an ASSERT.
    QString newDatabaseName(const QString &stem)
    {
        const QString name = stem + QStringLiteral("_%1_%2").arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->bounded(1000000));
        databasesToDrop.append(name);
        return name;
    }

    QString host;
    qint32 port = 0;
    QString user;
    QString password;
    QStringList databasesToDrop;
};

TEST_F(SqlServerLive, opensAndReopens)
{
    EXPECT_EQ(openLive(), VbTrue) << messages.shown.join('\n').toStdString();
    // The first connection is still open here; opening over it must work and show no message.
    EXPECT_EQ(openLive(), VbTrue);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(askDestination(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

TEST_F(SqlServerLive, aWrongPasswordIsRefusedWithoutShowingIt)
{
    // Built from the right password, so it is wrong whatever that is, and never empty, which the
    // contains check below needs.
    QString wrong = password + QStringLiteral("-not");
    EXPECT_EQ(open(host, port, user, wrong), VbFalse);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_FALSE(messages.shown.first().contains(wrong));
    EXPECT_FALSE(destinationOpen());
}

TEST_F(SqlServerLive, createDbCreatesSelectsAndKeeps)
{
    ASSERT_EQ(openLive(), VbTrue) << messages.shown.join('\n').toStdString();
    // The second stem holds a quote, a closing bracket, a semicolon and a blank, so it works only
    // if createDB quotes the name both as text and as an identifier.
    for (const QString &stem : {QStringLiteral("tv_plain"), QStringLiteral("tv_q'uo]te; x")}) {
        QString name = newDatabaseName(stem);
        converter.createDB(name);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
        EXPECT_EQ(askDestination(QStringLiteral("SELECT DB_NAME()")), name);
        converter.createDB(name);   // already there: nothing to do, no message
        EXPECT_TRUE(messages.shown.isEmpty());
        QString create = QStringLiteral("CREATE TABLE landed (a INT)");
        converter.ExecuteSQL(create);
        // The table does not exist, so the server refuses this. ExecuteSQL must show no message
        // for it, and the session must still answer the next query.
        QString refused = QStringLiteral("INSERT INTO no_such_table VALUES (1)");
        converter.ExecuteSQL(refused);
        EXPECT_TRUE(messages.shown.isEmpty());
        // sys.tables lists the current database only, so a count of 1 shows that the table landed
        // in the new one.
        EXPECT_EQ(askDestination(QStringLiteral("SELECT COUNT(*) FROM sys.tables WHERE name = 'landed'")),
                  QStringLiteral("1"));
    }
    EXPECT_EQ(pump.count, 8);   // two for each of the four createDB calls
    QStringList names;
    EXPECT_EQ(converter.GetMySQLDatabases(names), 0);   // SQL Server knows no "show databases"
}

} // namespace
