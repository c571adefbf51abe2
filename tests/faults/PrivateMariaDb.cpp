/*
 * Runs a throwaway MariaDB through the server script and sends it statements. The start step reads
 * the connection settings from the script's output into the client and the socket path, which the
 * later calls use. Statements go through that client, or through the command-line client on the
 * socket when administrator rights are needed. A failed statement is recorded as a non-fatal test
 * failure, so the caller carries on.
 */
#include "PrivateMariaDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

std::unique_ptr<PrivateMariaDb> PrivateMariaDb::start(QString *why)
{
    std::unique_ptr<PrivateMariaDb> server(new PrivateMariaDb);
    if (!server->m_folder.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return nullptr;
    }
    // Set before the script runs, because the destructor passes this path to the stop command,
    // also when the start fails below.
    server->m_serverFolder = server->m_folder.filePath(QStringLiteral("server"));
    QProcess script;
    script.start(QStringLiteral(TABVAULT_SERVER_SCRIPT), {QStringLiteral("start"), server->m_serverFolder});
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        *why = QStringLiteral("the private MariaDB did not start: ") + QString::fromUtf8(script.readAllStandardError());
        return nullptr;
    }
    const QString exports = QString::fromUtf8(script.readAllStandardOutput());
    const auto variable = [&](const char *name) {
        // The value ends at the first whitespace: "export TABVAULT_TEST_MYSQL_PORT=3307" gives
        // "3307". A variable that was not printed gives an empty string, not an error.
        const QRegularExpression line(QStringLiteral("export %1=(\\S*)").arg(QLatin1String(name)));
        return line.match(exports).captured(1);
    };
    server->m_client.host = variable("TABVAULT_TEST_MYSQL_HOST");
    server->m_client.port = variable("TABVAULT_TEST_MYSQL_PORT");
    server->m_client.user = variable("TABVAULT_TEST_MYSQL_USER");
    server->m_client.password = variable("TABVAULT_TEST_MYSQL_PASSWORD");
    server->m_socket = variable("TABVAULT_TEST_MYSQL_SOCKET");
    return server;
}

PrivateMariaDb::~PrivateMariaDb()
{
    QProcess script;
    script.start(QStringLiteral(TABVAULT_SERVER_SCRIPT), {QStringLiteral("stop"), m_serverFolder});
    // Waits up to a minute here because m_folder, destroyed after this body, removes the server's
    // files.
    script.waitForFinished(60000);
}

qint64 PrivateMariaDb::pid() const
{
    QFile file(m_serverFolder + QStringLiteral("/mysqld.pid"));
    // Gives 0 when the file cannot be opened or holds no number.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

void PrivateMariaDb::run(const QString &sql) const
{
    QString error;
    m_client.query(sql, &error);
    if (!error.isEmpty())
        ADD_FAILURE() << sql.toStdString() << ": " << error.toStdString();
}

void PrivateMariaDb::runAsAdministrator(const QString &sql) const
{
    // The script makes the user who started the server its administrator.
    const QString administrator = ::getuid() == 0 ? QStringLiteral("root") : qEnvironmentVariable("USER");
    QProcess client;
    // The client accepts --no-defaults only as its first argument.
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_socket,
                                             QStringLiteral("-u"), administrator, QStringLiteral("-e"), sql});
    client.waitForFinished(60000);
    if (client.exitCode() != 0)
        ADD_FAILURE() << sql.toStdString() << ": " << client.readAllStandardError().toStdString();
}

QString PrivateMariaDb::value(const QString &sql) const
{
    QString error;
    const QStringList rows = m_client.query(sql, &error);
    if (!error.isEmpty())
        ADD_FAILURE() << sql.toStdString() << ": " << error.toStdString();
    // Only the first row is returned; no rows gives a null string.
    return rows.isEmpty() ? QString() : rows.first();
}
