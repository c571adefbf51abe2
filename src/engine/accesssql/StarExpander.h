// A select list's * written out as the columns it stands for, where the
// source knows them: "Products.*, Categories.CategoryName" reads as every
// column of Products, in the table's order, then CategoryName. A view's
// columns must each have one name, which a * beside other columns cannot
// show; written out, a name that comes twice is seen (and refused) before
// the server sees it. A * over a saved query, whose columns the source does
// not list, stays as it is. An operation on the parsed statement.
#pragma once

#include "engine/accesssql/AccessSqlTree.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StarExpander
{
public:
    // The columns of a table of the source, in order; nothing for a name
    // that is no table.
    using Columns = std::function<std::optional<QStringList>(const QString &table)>;

    // Whether a star was written out.
    static bool expand(AccessSelect &query, const Columns &columnsOf);
    // The same on a query's Access SQL, which comes back as it was where
    // no star is written out (or it does not parse).
    static QString expand(const QString &accessSql, const Columns &columnsOf);
};
