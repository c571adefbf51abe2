// The names Access gives the columns of a select query's output, where the
// view must write them itself. A column keeps its own name, or its AS; two
// columns of one name, each of a different table named in the query, are
// called by the table (or its alias), a dot and the column
// ("Customers.CompanyName", "Shippers.CompanyName"), as reports and code
// refer to them. Where Access's naming is not known for certain (an AS or
// a column without its table among the clashing ones, one column twice) or
// the destination would not keep a name whole, the query is refused with
// the reason rather than given names Access does not give.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SqlDialect;

class AccessColumnNames
{
public:
    // One column of the select list as the query writes it.
    struct Column
    {
        QString alias;      // its AS, or empty
        QString qualifier;  // the table or alias it is read from, or empty
        QString column;     // the column it reads, or empty for an expression
    };

    struct Result
    {
        // For each column, the name the view must give it (as Access has
        // it; destinationName makes it the destination's), or empty where
        // its own name is Access's.
        QStringList names;
        QString refusal;
    };

    static Result of(const QList<Column> &columns, const SqlDialect &dialect);
};
