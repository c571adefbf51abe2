// The rows of one Access table, read from the file as the cursor moves: libmdb
// gives the next row (mdb_fetch_row) and its fields are decoded from the
// page. Rows are read a few dozen ahead, under one silencer of libmdb's
// output. The rows ahead are
// bounded in number and in long-value bytes, so memory does not grow with
// the table. The count comes from the table's definition, which Access does
// not always keep up to date: it serves for progress, and every live row is
// read whatever it says. A row that cannot be read throws when the cursor reaches it, after
// every row before it; the next fetch goes on behind it, as the scan does.
//
// More rows than the definition counts is no damage; fewer is. When the scan
// ends short of the count, or its usage map marks pages past the end of the
// file, the last fetch throws instead of ending, with what the map and its
// pages show: "Table 'DateTest': 6 rows in its definition, 0 readable: its
// data pages lie beyond the end of the file".
#pragma once

#include "connectivity/access/Provider.h"
#include "connectivity/jet/JetUsageMap.h"

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class JetDatabase;
class JetValueDecoder;
struct JetCatalogueObject;
extern "C" {
struct S_MdbTableDef;
}

class JetTableCursor : public RowCursor
{
public:
    JetTableCursor(std::shared_ptr<JetDatabase> database, const JetCatalogueObject &table);
    ~JetTableCursor() override;

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    qint32 recordCount() const override { return m_recordCount; }
    bool fetch(QVariantList &values) override;

private:
    // A row read ahead, or the failure that stands in its place.
    struct RowAhead
    {
        QVariantList values;
        std::exception_ptr failure;
    };

    void readAhead();
    bool fetchFromFile(QVariantList &values);
    void decodeCurrentRow(QVariantList &values);
    // A text value in the file's code page, decoded into out; throws
    // DbError for bytes it cannot hold.
    void decodeText(QString &out, const JetValueDecoder &decoder, const char *data, qsizetype size,
                    qsizetype column) const;
    // The value of a calculated column from its stored bytes in the row.
    QVariant calculatedValue(qsizetype column, const uchar *data, int size);
    QString damaged(const QString &what) const;
    // Why the scan ended with rows missing; empty when it read them all.
    QString shortfall();

    // The table definition's one owner: freed however the cursor ends, also
    // when its constructor throws part way.
    struct TableFree
    {
        void operator()(S_MdbTableDef *table) const;
    };

    std::shared_ptr<JetDatabase> m_database;
    QString m_name;
    std::unique_ptr<S_MdbTableDef, TableFree> m_table;
    // One field per column of the definition, for libmdb to take a row apart into.
    struct FieldBuffer;
    std::unique_ptr<FieldBuffer> m_fields;
    QList<ColumnInfo> m_columns;
    QList<int> m_mdbTypes;
    QList<int> m_scales;
    QList<int> m_calculated;   // the result type of a calculated column, else 0
    qint32 m_recordCount = 0;
    qint64 m_rowsPromised = 0;   // the definition's count, unbounded
    std::optional<JetUsageMap> m_usageMap;
    qint64 m_rowsRead = 0;
    bool m_finished = false;
    std::deque<RowAhead> m_ahead;
    // Lists of values the caller has taken the values out of, given back by
    // fetch(): the rows ahead are read into them, so that a row costs no
    // list of its own.
    std::vector<QVariantList> m_spareLists;
    qsizetype m_longValueBytes = 0;   // read by decodeCurrentRow, for the bound on rows ahead
};
