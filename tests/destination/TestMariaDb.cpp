/*
 * Describes the test server from environment variables and runs SQL on it over one named Qt
 * connection. Both statement helpers get that connection from admin(), which opens it the first
 * time, so host, port, user and password must be filled in before either is called. The quoting
 * helpers prepare values and names for statements that tests put together as text.
 */
#include "TestMariaDb.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

std::optional<TestMariaDb> TestMariaDb::fromEnvironment()
{
    const QString host = qEnvironmentVariable("TABVAULT_TEST_MYSQL_HOST");
    const QString port = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PORT");
    if (host.isEmpty() || port.isEmpty())
        return std::nullopt;
    TestMariaDb server;
    server.host = host;
    server.port = port.toInt();
    server.user = qEnvironmentVariable("TABVAULT_TEST_MYSQL_USER");
    server.password = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PASSWORD");
    return server;
}

QString TestMariaDb::skipReason()
{
    return QStringLiteral("TABVAULT_TEST_MYSQL_HOST/PORT are not set: run scripts/test.sh, or start a server "
                          "with scripts/mariadb-test-server.sh start DIR and eval its output");
}

QSqlDatabase TestMariaDb::admin() const
{
    // The name is fixed, so the first instance to get here decides the server and user for the
    // whole process; later instances receive the same connection.
    const QString name = QStringLiteral("test-admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open())
        ADD_FAILURE() << "admin connection: " << db.lastError().text().toStdString();
    return db;
}

QString TestMariaDb::run(const QString &sql) const
{
    QSqlQuery query(admin());
    if (query.exec(sql))
        return QString();
    return query.lastError().databaseText();
}

QStringList TestMariaDb::column(const QString &sql) const
{
    QSqlQuery query(admin());
    QStringList values;
    if (!query.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return values;
    }
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

QString TestMariaDb::uniqueName(const QString &stem)
{
    // The process id keeps parallel test processes apart, and the number from 0 to 999999 makes a
    // clash within one unlikely: db may become db_4711_52.
    return stem + QStringLiteral("_%1_%2").arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::global()->bounded(1000000));
}

QString TestMariaDb::literal(const QString &text)
{
    QString escaped = text;
    // MariaDB's default mode reads a backslash as an escape, so it is doubled like the quote:
    // it's\x becomes 'it''s\\x'.
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("'"), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString TestMariaDb::identifier(const QString &name)
{
    return QLatin1Char('`') + QString(name).replace(QStringLiteral("`"), QStringLiteral("``")) + QLatin1Char('`');
}
