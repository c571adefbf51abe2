// One destination dialect: its type table, its quoting and its literals. There
// is one object per DestinationKind, chosen once.
#pragma once

#include "engine/DestinationKind.h"

#include <QString>

class Field;

class SqlDialect
{
public:
    static const SqlDialect &of(DestinationKind kind);

    // The destination column type of a source field.
    virtual QString ConvFieldType(const Field &iField) const = 0;

    // A name as it stands in a statement: plain identifiers as they are, any
    // other name quoted so that it cannot change what the statement does.
    virtual QString quoteIdentifier(const QString &name) const = 0;
    // A text literal, quotes and whatever else the dialect escapes escaped.
    virtual QString textLiteral(const QString &text) const = 0;

    // The statements that create the target database if it is missing and
    // make it the connection's current database.
    virtual QString createDatabaseStatement(const QString &name) const = 0;
    QString selectDatabaseStatement(const QString &name) const;

protected:
    ~SqlDialect() = default;
};
