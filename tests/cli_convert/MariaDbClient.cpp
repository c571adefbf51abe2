#include "MariaDbClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>

namespace {

QStringList clientArguments(const MariaDbClient &server)
{
    return {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), server.host,
            QStringLiteral("-P"), server.port, QStringLiteral("-u"), server.user,
            QStringLiteral("--default-character-set=utf8mb4")};
}

QProcessEnvironment clientEnvironment(const MariaDbClient &server)
{
    // The password goes in the environment, out of the process list.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), server.password);
    return environment;
}

} // namespace

std::optional<MariaDbClient> MariaDbClient::fromEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("TABVAULT_TEST_MYSQL_HOST")))
        return std::nullopt;
    MariaDbClient server;
    server.host = environment.value(QStringLiteral("TABVAULT_TEST_MYSQL_HOST"));
    server.port = environment.value(QStringLiteral("TABVAULT_TEST_MYSQL_PORT"), QStringLiteral("3306"));
    server.user = environment.value(QStringLiteral("TABVAULT_TEST_MYSQL_USER"));
    server.password = environment.value(QStringLiteral("TABVAULT_TEST_MYSQL_PASSWORD"));
    return server;
}

QString MariaDbClient::skipReason()
{
    return QStringLiteral("TABVAULT_TEST_MYSQL_* are unset: run under scripts/test.sh, or start a server with "
                          "scripts/mariadb-test-server.sh start DIR");
}

QStringList MariaDbClient::query(const QString &sql, QString *error) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment(*this));
    process.start(QStringLiteral("mariadb"),
                  clientArguments(*this) + QStringList{QStringLiteral("-B"), QStringLiteral("-N"), QStringLiteral("-e"), sql});
    process.waitForFinished(120000);
    if (error)
        *error = process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError()).trimmed();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool MariaDbClient::load(const QString &database, const QString &scriptFile, QString *error) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment(*this));
    process.setStandardInputFile(scriptFile);
    process.start(QStringLiteral("mariadb"), clientArguments(*this) + QStringList{database});
    process.waitForFinished(240000);
    if (error)
        *error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString MariaDbClient::serverArgument(const QString &database) const
{
    return QStringLiteral("mysql://%1@%2:%3/%4").arg(user, host, port, database);
}

QProcessEnvironment MariaDbClient::passwordEnvironment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), password);
    return environment;
}

QString MariaDbClient::identifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

QString MariaDbClient::uniqueDatabase(const QString &stem)
{
    static std::atomic<int> counter{0};
    QString plain = stem.toLower();
    plain.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    return QStringLiteral("cli_%1_%2_%3").arg(plain.left(30)).arg(QCoreApplication::applicationPid()).arg(++counter);
}
