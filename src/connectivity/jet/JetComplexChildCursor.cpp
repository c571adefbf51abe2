#include "connectivity/jet/JetComplexChildCursor.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetTableCursor.h"

#include <QtEndian>

JetComplexChildCursor::JetComplexChildCursor(std::shared_ptr<JetDatabase> database, const JetComplexColumn &column)
    : m_name(column.childTable)
{
    const JetCatalogueObject *hidden = database->find(column.hiddenTable);
    if (!hidden)
        throw DbError(database->damaged(QStringLiteral("the content of column '%1' of table '%2' cannot be found")
                                                .arg(column.column, column.parentTable)));
    m_rows = std::make_unique<JetTableCursor>(database, *hidden);
    m_columns = m_rows->columns();
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        ColumnInfo &info = m_columns[i];
        if (info.name.compare(column.parentKeyColumn, Qt::CaseInsensitive) == 0) {
            info.name = column.column;
            info.isNullable = false;
        } else if (column.kind == JetComplexColumn::Kind::Attachment
                   && info.name.compare(QLatin1String("FileData"), Qt::CaseInsensitive) == 0) {
            m_fileData = i;
        }
    }
}

JetComplexChildCursor::~JetComplexChildCursor() = default;

qint32 JetComplexChildCursor::recordCount() const
{
    return m_rows->recordCount();
}

bool JetComplexChildCursor::fetch(QVariantList &values)
{
    if (!m_rows->fetch(values))
        return false;
    if (m_fileData >= 0 && m_fileData < values.size() && !values[m_fileData].isNull()) {
        std::optional<QByteArray> file;
        try {
            file = attachedFile(values[m_fileData].toByteArray());
        } catch (const DbError &fault) {
            throw DbError(QStringLiteral("An attachment of table '") + m_name + QStringLiteral("' cannot be read: ")
                          + fault.description());
        }
        if (!file)
            throw DbError(QStringLiteral("An attachment of table '%1' is not stored in a form this reader knows.")
                                  .arg(m_name));
        values[m_fileData] = *file;
    }
    return true;
}

std::optional<QByteArray> JetComplexChildCursor::attachedFile(const QByteArray &stored)
{
    constexpr quint32 asItIs = 0;
    constexpr quint32 compressed = 1;
    if (stored.size() < 8)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(stored.constData());
    const quint32 kind = qFromLittleEndian<quint32>(bytes);
    const quint32 length = qFromLittleEndian<quint32>(bytes + 4);
    QByteArray expanded;
    if (kind == asItIs) {
        expanded = stored.mid(8);
    } else if (kind == compressed) {
        if (const QString fault = expandedLengthFault(length, stored.size() - 8); !fault.isEmpty())
            throw DbError(fault);
        // qUncompress wants the expanded length first, big-endian.
        QByteArray framed(4, '\0');
        qToBigEndian<quint32>(length, framed.data());
        expanded = qUncompress(framed + stored.mid(8));
    } else {
        return std::nullopt;
    }
    if (quint32(expanded.size()) != length || expanded.size() < 4)
        return std::nullopt;
    const quint32 header = qFromLittleEndian<quint32>(expanded.constData());
    if (header < 4 || header > quint32(expanded.size()))
        return std::nullopt;
    return expanded.mid(header);
}

QString JetComplexChildCursor::expandedLengthFault(quint32 length, qsizetype compressedBytes)
{
    // zlib's deflate makes no stream smaller than about a 1,032nd of what
    // it holds; and no file in an Access database is larger than the 2 GB
    // the database itself can hold.
    constexpr qint64 deflateRatio = 1032;
    constexpr qint64 databaseLimit = qint64(2) * 1024 * 1024 * 1024;
    if (length > databaseLimit)
        return QStringLiteral("it says it expands to %1 bytes, more than the 2 GB an Access database can hold; "
                              "its stored length is damaged")
                .arg(length);
    if (qint64(length) > deflateRatio * qint64(compressedBytes) + 64)
        return QStringLiteral("it says it expands to %1 bytes from %2 compressed bytes, more than deflate "
                              "expands to; its stored length is damaged")
                .arg(QString::number(length), QString::number(compressedBytes));
    return QString();
}
