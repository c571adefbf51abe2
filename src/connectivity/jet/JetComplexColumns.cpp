/*
 * Turns each usable row of MSysComplexColumns into a JetComplexColumn. The two table ids in a row
 * are looked up in the catalogue, and the hidden table's column names then decide the key columns
 * and the kind. The catalogue must therefore be filled first, as JetDatabase::open does by calling
 * readCatalogue before read. A row that does not resolve is skipped, while a DbError passes to the
 * caller.
 */
#include "connectivity/jet/JetComplexColumns.h"

#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetTableCursor.h"

#include <mdbtools.h>

namespace {

// A table's id in the catalogue is the page of its definition.
const JetCatalogueObject *tableWithId(const JetDatabase &database, qint64 id)
{
    for (const JetCatalogueObject &object : database.catalogue()) {
        if (object.isTable() && qint64(static_cast<const MdbCatalogEntry *>(object.entry)->table_pg) == id)
            return &object;
    }
    return nullptr;
}

// The first match wins, ignoring case; -1 means no such column and must be ruled out before the
// result is used as an index.
qsizetype columnNamed(const QList<ColumnInfo> &columns, const QString &name)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QList<JetComplexColumn> JetComplexColumns::read(const std::shared_ptr<JetDatabase> &database)
{
    QList<JetComplexColumn> found;
    const JetCatalogueObject *map = database->find(QStringLiteral("MSysComplexColumns"));
    if (!map || !map->isTable())
        return found;
    JetTableCursor rows(database, *map);
    const qsizetype name = columnNamed(rows.columns(), QStringLiteral("ColumnName"));
    const qsizetype flat = columnNamed(rows.columns(), QStringLiteral("FlatTableID"));
    const qsizetype conceptual = columnNamed(rows.columns(), QStringLiteral("ConceptualTableID"));
    // Checked before the loop, because these positions index every fetched row.
    if (name < 0 || flat < 0 || conceptual < 0)
        return found;
    QVariantList values;
    while (rows.fetch(values)) {
        const JetCatalogueObject *parent = tableWithId(*database, values[conceptual].toLongLong());
        const JetCatalogueObject *hidden = tableWithId(*database, values[flat].toLongLong());
        // Only the parent must be a user table; the hidden one need only be in the catalogue.
        if (!parent || !hidden || !parent->isUserTable())
            continue;
        JetComplexColumn column;
        column.parentTable = parent->name;
        column.column = values[name].toString();
        column.hiddenTable = hidden->name;
        column.childTable = parent->name + QLatin1Char('_') + column.column;
        // Opened for its column list alone; none of its rows are fetched here.
        JetTableCursor content(database, *hidden);
        column.parentKeyColumn = QLatin1Char('_') + column.column;
        if (columnNamed(content.columns(), column.parentKeyColumn) < 0)
            continue;
        // The own number's column is named after the table the column was
        // made in, which may have been renamed since.
        for (const ColumnInfo &info : content.columns()) {
            // For a column Files made in table Orders, the suffix is "_Files": "Orders_Files"
            // matches, and the length test keeps out "_Files" itself, the parent's key. If several
            // match, the last one stays.
            if (info.name.endsWith(column.parentKeyColumn, Qt::CaseInsensitive)
                && info.name.size() > column.parentKeyColumn.size())
                column.ownKeyColumn = info.name;
        }
        // FileData is tested first, so it decides even beside a Value column; with Value alone,
        // kind keeps its default, MultiValue.
        if (columnNamed(content.columns(), QStringLiteral("FileData")) >= 0)
            column.kind = JetComplexColumn::Kind::Attachment;
        else if (columnNamed(content.columns(), QStringLiteral("Value")) < 0)
            column.kind = JetComplexColumn::Kind::VersionHistory;
        found.append(column);
    }
    return found;
}
