// A RowCursor over the result of one Qt SQL query. The row count must be exact
// before the first row: where the driver knows the size of its result (MySQL
// stores the whole result on the client) the rows are read from the query as
// they are fetched; where it does not (ODBC), the result is read fully when
// the cursor is made. Destination queries are small catalogue answers, so that
// costs nothing worth streaming for.
#pragma once

#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"

#include <QList>
#include <QSqlQuery>
#include <functional>

class QtSqlCursor : public RowCursor
{
public:
    // Takes an executed query. describeError turns a driver error into the
    // provider's DbError.
    QtSqlCursor(QSqlQuery query, std::function<DbError(const QSqlError &)> describeError);

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    qint32 recordCount() const override { return m_count; }
    bool fetch(QVariantList &values) override;

    // The ADO data type that stands for a value of a Qt type.
    static int adoTypeOf(QMetaType type);

    // The next row of an executed query into values: false at the end, and
    // the driver's error, described, where reading failed.
    static bool readRow(QSqlQuery &query, QVariantList &values,
                        const std::function<DbError(const QSqlError &)> &describeError);

private:

    QSqlQuery m_query;
    std::function<DbError(const QSqlError &)> m_describeError;
    QList<ColumnInfo> m_columns;
    qint32 m_count = 0;
    bool m_buffered = false;
    QList<QVariantList> m_rows;   // the whole result, when buffered
    qsizetype m_next = 0;
};
