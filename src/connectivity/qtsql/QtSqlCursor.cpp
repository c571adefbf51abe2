#include "connectivity/qtsql/QtSqlCursor.h"

#include "connectivity/access/DbError.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

QtSqlCursor::QtSqlCursor(QSqlQuery query, std::function<DbError(const QSqlError &)> describeError)
    : m_query(std::move(query)), m_describeError(std::move(describeError))
{
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        ColumnInfo column;
        column.name = field.name();
        column.type = adoTypeOf(field.metaType());
        column.definedSize = field.length() > 0 ? field.length() : 0;
        column.precision = field.precision() > 0 ? field.precision() : 0;
        column.isNullable = field.requiredStatus() != QSqlField::Required;
        m_columns.append(column);
    }
    if (!m_query.isSelect()) {
        m_count = 0;
        return;
    }
    const int size = m_query.size();
    if (size >= 0) {
        m_count = size;
        return;
    }
    m_buffered = true;
    QVariantList values;
    while (readRow(m_query, values, m_describeError))
        m_rows.append(values);
    m_count = qint32(m_rows.size());
}

bool QtSqlCursor::fetch(QVariantList &values)
{
    if (m_buffered) {
        if (m_next >= m_rows.size())
            return false;
        values = m_rows[m_next++];
        return true;
    }
    if (m_next >= m_count)
        return false;
    if (!readRow(m_query, values, m_describeError))
        throw DbError(QStringLiteral("The server's answer ended after %1 of its %2 rows.").arg(m_next).arg(m_count));
    ++m_next;
    return true;
}

bool QtSqlCursor::readRow(QSqlQuery &query, QVariantList &values,
                          const std::function<DbError(const QSqlError &)> &describeError)
{
    if (!query.isSelect())
        return false;
    if (!query.next()) {
        // next() is false at the end and on a failed read; only the second
        // carries an error.
        const QSqlError error = query.lastError();
        if (error.isValid())
            throw describeError(error);
        return false;
    }
    const int n = query.record().count();
    values.clear();
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(query.value(i));
    return true;
}

int QtSqlCursor::adoTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return Ado::adBoolean;
    case QMetaType::Char:
    case QMetaType::SChar: return Ado::adTinyInt;
    case QMetaType::UChar: return Ado::adUnsignedTinyInt;
    case QMetaType::Short: return Ado::adSmallInt;
    case QMetaType::UShort: return Ado::adUnsignedSmallInt;
    case QMetaType::Int: return Ado::adInteger;
    case QMetaType::UInt: return Ado::adUnsignedInt;
    case QMetaType::LongLong: return Ado::adBigInt;
    case QMetaType::ULongLong: return Ado::adUnsignedBigInt;
    case QMetaType::Float: return Ado::adSingle;
    case QMetaType::Double: return Ado::adDouble;
    case QMetaType::QDate: return Ado::adDBDate;
    case QMetaType::QTime: return Ado::adDBTime;
    case QMetaType::QDateTime: return Ado::adDBTimeStamp;
    case QMetaType::QByteArray: return Ado::adVarBinary;
    case QMetaType::QString: return Ado::adVarWChar;
    case QMetaType::QUuid: return Ado::adGUID;
    default: return Ado::adVariant;
    }
}
