#include "engine/SqlDialect.h"

#include "connectivity/access/Field.h"

#include <QRegularExpression>

// Placeholder until the dialects are written: quoting and database creation
// only, which the destination side needs.
namespace {

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

class SqlServerDialect final : public SqlDialect
{
public:
    QString ConvFieldType(const Field &) const override { return QStringLiteral("nvarchar(255)"); }
    QString quoteIdentifier(const QString &name) const override
    {
        if (isPlainIdentifier(name))
            return name;
        return QLatin1Char('[') + QString(name).replace(QStringLiteral("]"), QStringLiteral("]]")) + QLatin1Char(']');
    }
    QString textLiteral(const QString &text) const override
    {
        return QLatin1Char('\'') + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
    }
    QString createDatabaseStatement(const QString &name) const override
    {
        return QStringLiteral("if not exists(select * from sys.databases where name = ") + textLiteral(name)
                + QStringLiteral(")  create database ") + quoteIdentifier(name);
    }
};

class MySqlDialect final : public SqlDialect
{
public:
    QString ConvFieldType(const Field &) const override { return QStringLiteral("varchar(255)"); }
    QString quoteIdentifier(const QString &name) const override
    {
        if (isPlainIdentifier(name))
            return name;
        return QLatin1Char('`') + QString(name).replace(QStringLiteral("`"), QStringLiteral("``")) + QLatin1Char('`');
    }
    QString textLiteral(const QString &text) const override
    {
        QString escaped = text;
        escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("'"), QStringLiteral("''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    QString createDatabaseStatement(const QString &name) const override
    {
        return QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(name)
                + QStringLiteral(" CHARACTER SET utf8mb4");
    }
};

} // namespace

QString SqlDialect::selectDatabaseStatement(const QString &name) const
{
    return QStringLiteral("USE ") + quoteIdentifier(name) + QLatin1Char(';');
}

const SqlDialect &SqlDialect::of(DestinationKind kind)
{
    static const SqlServerDialect sqlServer;
    static const MySqlDialect mySql;
    return kind == DestinationKind::MySql ? static_cast<const SqlDialect &>(mySql) : sqlServer;
}
