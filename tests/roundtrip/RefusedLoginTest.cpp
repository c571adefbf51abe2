// A refused login through the real driver stacks, with passwords that are
// pieces or words of the refusal, or hold the characters of a connection
// string or a pattern: what is shown is the same text whatever the password,
// as the driver wrote it, with nothing masked (a mask over a word of it would
// tell what the password is). SQL Server: Qt's ODBC driver, unixODBC and
// FreeTDS into the TDS test double, which refuses the login as SQL Server
// does and shows that the password arrived as given. PostgreSQL: Qt's driver
// and libpq into the test run's server; a password that broke out of the
// connection string's quoting would be answered by libpq, not the server.
#include "Fixtures.h"
#include "ReadBack.h"

#include "TdsTestServer.h"

#include "connectivity/sqlserver/SqlServerOdbcDriver.h"
#include "converter/Converter.h"

#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

// Passwords that FreeTDS can be given (no "}" beside a ";").
const QStringList passwords = {
        QStringLiteral("o"),         QStringLiteral("se"),       QStringLiteral("for"),
        QStringLiteral("user"),      QStringLiteral("Login"),    QStringLiteral("failed"),
        QStringLiteral("password"),  QStringLiteral("authentication"), QStringLiteral("FATAL"),
        QStringLiteral("SQL Server"), QStringLiteral("[FreeTDS]"), QStringLiteral("tabvault"),
        QStringLiteral("sa"),        QStringLiteral("abc def"),  QStringLiteral("x' y"),
        QStringLiteral("a\\' b=c"),  QStringLiteral(".*$1\\(?"), QStringLiteral("PWD=x;UID=y"),
        QStringLiteral("pässwörd€"),
};

VbBoolean openDestination(Converter &conv, QString host, qint32 port, QString user, QString password)
{
    QString database;
    return conv.OpenDestinationDB(host, user, password, port, database);
}

// The text shown for a login the TDS double refuses, and the password it got.
std::pair<QString, QString> sqlServerRefusal(const QString &password)
{
    TdsTestServer server;
    if (server.port() == 0)
        return {QStringLiteral("no port"), QString()};
    server.refuseLogins();
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    const VbBoolean opened = openDestination(conv, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sa"), password);
    server.waitForClients(10000);
    const std::optional<TdsTestServer::Login> login = server.lastLogin();
    if (opened != VbFalse || holder.messages.size() != 1)
        return {QStringLiteral("not one refusal: ") + holder.messages.join(QLatin1Char('|')), QString()};
    return {holder.messages.first(), login ? login->password : QString()};
}

TEST(RefusedLogin, sqlServerShowsTheDriversTextWhateverThePassword)
{
    if (!SqlServerOdbcDriver::find().isFreeTds())
        TABVAULT_SKIP_UNLESS_CI() << "the refusal is FreeTDS's reading of the double's answer";
    const QString reference = sqlServerRefusal(QStringLiteral("Reference-Pw-41")).first;
    EXPECT_TRUE(reference.startsWith(QLatin1String("[FreeTDS][SQL Server]"))) << reference.toStdString();
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const auto [text, received] = sqlServerRefusal(password);
        EXPECT_EQ(received, password);
        EXPECT_EQ(text, reference);
    }
}

TEST(RefusedLogin, postgreSqlShowsTheServersTextWhateverThePassword)
{
    const char *const variables[] = {"TABVAULT_TEST_PG_HOST", "TABVAULT_TEST_PG_PORT", "TABVAULT_TEST_PG_USER",
                                     "TABVAULT_TEST_PG_PASSWORD", nullptr};
    std::string why;
    READBACK_REQUIRE(ReadBack::environmentIsSet(variables, &why), why);
    const QString host = qEnvironmentVariable("TABVAULT_TEST_PG_HOST");
    const qint32 port = qEnvironmentVariable("TABVAULT_TEST_PG_PORT").toInt();
    const QString user = qEnvironmentVariable("TABVAULT_TEST_PG_USER");
    const auto refusal = [&](const QString &password) {
        CollectingHolder holder;
        Converter conv(holder, holder);
        conv.setDestinationKind(DestinationKind::PostgreSql);
        const VbBoolean opened = openDestination(conv, host, port, user, password);
        return opened == VbFalse && holder.messages.size() == 1
                ? holder.messages.first()
                : QStringLiteral("not one refusal: ") + holder.messages.join(QLatin1Char('|'));
    };
    const QString reference = refusal(QStringLiteral("Reference-Pw-41"));
    EXPECT_TRUE(reference.contains(QStringLiteral("FATAL:  password authentication failed for user \"%1\"").arg(user)))
            << reference.toStdString();
    QStringList all = passwords;
    all << QStringLiteral("}{;") << QStringLiteral("a' host=evil") << QStringLiteral("x\\");
    for (const QString &password : all) {
        SCOPED_TRACE(password.toStdString());
        EXPECT_EQ(refusal(password), reference);
    }
}

} // namespace
