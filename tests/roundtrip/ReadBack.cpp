#include "ReadBack.h"

#include "Fixtures.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "engine/design/DesignCatalogue.h"
#include "tsqlcheck/TsqlCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QMap>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

QString rowText(const QStringList &values)
{
    return values.join(QChar(0x1f));
}

QString destinationText(const QVariant &value, int sourceType)
{
    if (value.isNull())
        return Fixtures::nullText();
    if (sourceType == Ado::adSingle) {
        const float single = float(value.toDouble());
        quint32 bits;
        std::memcpy(&bits, &single, sizeof bits);
        return QStringLiteral("single %1").arg(bits, 8, 16, QLatin1Char('0'));
    }
    if (sourceType == Ado::adDouble) {
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        return QStringLiteral("double %1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    return value.toString();
}

} // namespace

ReadBack::SourceTable ReadBack::readSource(Connection &source, const QString &table)
{
    SourceTable result;
    Recordset rows;
    rows.setCursorLocation(Ado::adUseClient);
    rows.open(SourceQuery::selectAll(table), source);
    Fields &fields = rows.fields();
    for (int i = 0; i < fields.count(); ++i) {
        result.columns << fields.item(i).name();
        result.types << fields.item(i).type();
    }
    while (!rows.eof()) {
        QStringList values;
        for (int i = 0; i < fields.count(); ++i)
            values << Fixtures::sourceText(fields.item(i));
        result.rows << rowText(values);
        rows.moveNext();
    }
    rows.close();
    std::sort(result.rows.begin(), result.rows.end());
    return result;
}

QStringList ReadBack::sourceForeignKeys(Connection &source, const QString &table)
{
    QStringList keys;
    for (const Relationship &relationship : DesignCatalogue::relationships(source)) {
        if (relationship.enforced && relationship.table.compare(table, Qt::CaseInsensitive) == 0)
            keys << relationship.columns.join(QLatin1Char(',')).toLower() + QStringLiteral(" -> ")
                            + relationship.referencedTable.toLower() + QLatin1Char('(')
                            + relationship.referencedColumns.join(QLatin1Char(',')).toLower() + QLatin1Char(')');
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool ReadBack::isBinary(int type)
{
    return type == Ado::adBinary || type == Ado::adVarBinary || type == Ado::adLongVarBinary;
}

QString ReadBack::doubleQuoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList ReadBack::readDestination(Connection &destination, const QString &quotedTable, const SourceTable &source,
                                      const std::function<QString(const QString &, int)> &selectExpression,
                                      const std::function<QString(const QString &)> &quoteColumn)
{
    QStringList expressions;
    for (int i = 0; i < source.columns.size(); ++i)
        expressions << selectExpression(quoteColumn(source.columns[i].toLower()), source.types[i]);
    Recordset rows;
    rows.setCursorLocation(Ado::adUseClient);
    rows.open(QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedTable,
              destination);
    QStringList result;
    Fields &fields = rows.fields();
    while (!rows.eof()) {
        QStringList values;
        for (int i = 0; i < fields.count(); ++i)
            values << destinationText(fields.item(i).value(), source.types[i]);
        result << rowText(values);
        rows.moveNext();
    }
    rows.close();
    std::sort(result.begin(), result.end());
    return result;
}

QStringList ReadBack::sourceIndexes(Connection &source, const QString &table)
{
    QMap<QString, QString> kinds;
    QMap<QString, QStringList> columns;
    std::unique_ptr<Recordset> catalogue = source.openSchema(Ado::adSchemaIndexes);
    while (!catalogue->eof()) {
        Fields &f = catalogue->fields();
        if (f.item(QStringLiteral("TABLE_NAME")).value().toString() == table) {
            const QString name = f.item(QStringLiteral("INDEX_NAME")).value().toString();
            kinds[name] = f.item(QStringLiteral("PRIMARY_KEY")).value().toBool() ? QStringLiteral("key")
                    : f.item(QStringLiteral("UNIQUE")).value().toBool()          ? QStringLiteral("unique")
                                                                                  : QStringLiteral("plain");
            columns[name] << f.item(QStringLiteral("COLUMN_NAME")).value().toString().toLower();
        }
        catalogue->moveNext();
    }
    catalogue->close();
    QStringList result;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        result << it.value() + QLatin1Char('|') + columns[it.key()].join(QLatin1Char(','));
    std::sort(result.begin(), result.end());
    return result;
}

std::string ReadBack::firstDifferences(const QStringList &expected, const QStringList &actual)
{
    QStringList missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string text;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, missing.size()); ++i)
        text += "\n  expected only: " + missing[i].replace(QChar(0x1f), QStringLiteral(" | ")).left(400).toStdString();
    for (qsizetype i = 0; i < std::min<qsizetype>(3, extra.size()); ++i)
        text += "\n  found only:    " + extra[i].replace(QChar(0x1f), QStringLiteral(" | ")).left(400).toStdString();
    return text;
}

QStringList ReadBack::rowsOf(Connection &connection, const QString &query)
{
    Recordset rows;
    rows.setCursorLocation(Ado::adUseClient);
    rows.open(query, connection);
    QStringList result;
    while (!rows.eof()) {
        QStringList values;
        for (int i = 0; i < rows.fields().count(); ++i)
            values << rows.fields().item(i).value().toString();
        result << values.join(QLatin1Char('|'));
        rows.moveNext();
    }
    rows.close();
    return result;
}

bool ReadBack::writeDump(const QString &path, const QStringList &statements)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString &statement : statements) {
        QByteArray line = statement.toUtf8();
        if (!statement.trimmed().endsWith(QLatin1Char(';')))
            line += ';';
        line += "\r\n";
        if (file.write(line) != line.size())
            return false;
    }
    return file.flush();
}

testing::AssertionResult ReadBack::passesStrictSqlServerCheck(const QStringList &statements)
{
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("script.sql"));
    if (!writeDump(script, statements))
        return testing::AssertionFailure() << "the script could not be written to " << script.toStdString();
    const TsqlCheckResult check = TsqlCheck::checkFile(script);
    if (!check.passed())
        return testing::AssertionFailure() << check.output.toStdString();
    return testing::AssertionSuccess();
}

bool ReadBack::environmentIsSet(const char *const *variables, std::string *why)
{
    for (; *variables; ++variables) {
        if (qEnvironmentVariableIsEmpty(*variables)) {
            *why = std::string(*variables) + " is not set: run scripts/test.sh";
            return false;
        }
    }
    return true;
}
