// Reads the design of the source through its schema rowsets: the tables
// rowset for the tables' descriptions, the columns rowset for AutoNumbers,
// required fields, defaults and descriptions, the
// check constraints rowset for validation rules, the foreign keys rowset for
// relationships. A provider may leave out columns of its own (AUTOINCREMENT,
// AUTOGENERATE, IS_ENFORCED); what it leaves out counts as not set.
#pragma once

#include "engine/accesssql/SavedQuery.h"

#include "engine/design/Relationship.h"
#include "engine/design/TableDesign.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class Connection;

class DesignCatalogue
{
public:
    // The design of sTableName (matched exactly, with case). The rowsets
    // describe every table at once, so they are read on first use and kept
    // for the tables after; whoever opens another source calls forget().
    // Throws DbError when a rowset cannot be read (and tries again next time).
    TableDesign designOf(Connection &source, const QString &sTableName);
    void forget() { m_tables.reset(); }

    // One reading, for a caller that keeps nothing.
    static TableDesign read(Connection &source, const QString &sTableName);
    static QList<Relationship> relationships(Connection &source);
    // The saved queries with their kinds and SQL. A provider without the
    // procedures rowset has none.
    static QList<SavedQuery> savedQueries(Connection &source);

private:
    static QHash<QString, TableDesign> readAll(Connection &source);

    std::optional<QHash<QString, TableDesign>> m_tables;
};
