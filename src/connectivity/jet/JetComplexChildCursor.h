// The rows of a complex column's content as a table of its own (see
// JetComplexColumns): the rows of its hidden table, the parent's key under
// the parent column's name, an attachment's file as the file's own bytes.
#pragma once

#include "connectivity/access/Provider.h"
#include "connectivity/jet/JetComplexColumns.h"

#include <QByteArray>
#include <memory>
#include <optional>

class JetDatabase;
class JetTableCursor;

class JetComplexChildCursor : public RowCursor
{
public:
    JetComplexChildCursor(std::shared_ptr<JetDatabase> database, const JetComplexColumn &column);
    ~JetComplexChildCursor() override;

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    qint32 recordCount() const override;
    bool fetch(QVariantList &values) override;

    // An attachment as Access stores it: a kind (0 as it is, 1 compressed
    // with zlib) and the length of what follows once expanded, both 32-bit
    // little-endian; expanded, a header of the length its first 32 bits give
    // (the file's extension among it) and then the file. Nothing when the
    // bytes are not of that form. Throws DbError when the expanded length
    // the file gives cannot be true (expandedLengthFault).
    static std::optional<QByteArray> attachedFile(const QByteArray &stored);
    // Why a compressed attachment cannot expand to length bytes, checked
    // before anything is allocated for it; empty where it can.
    static QString expandedLengthFault(quint32 length, qsizetype compressedBytes);

private:
    std::unique_ptr<JetTableCursor> m_rows;
    QList<ColumnInfo> m_columns;
    qsizetype m_fileData = -1;   // the attachment's column, or -1
    QString m_name;
};
