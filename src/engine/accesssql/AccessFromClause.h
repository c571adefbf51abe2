// The FROM clause of an Access select query: its tables and queries, each
// with the name its columns go by (its alias, or its own name), the
// conditions that join them, and whether any join is an outer one. Nested
// joins are taken as Access writes them: "A INNER JOIN (B INNER JOIN C ON
// ...) ON ...", or tables listed with commas.
#pragma once

#include "engine/accesssql/AccessSqlScanner.h"

#include <QList>
#include <QString>

class AccessFromClause
{
public:
    using Pieces = QList<AccessSqlScanner::Piece>;

    struct Source
    {
        Pieces spelling; // "name", "name AS alias"
        QString name;
        QString reference;
    };

    explicit AccessFromClause(const Pieces &pieces) : m_pieces(pieces) {}

    // Whether the pieces are a whole FROM clause; failure says why not.
    bool parse();
    // The source whose columns go by this name, or null.
    const Source *source(const QString &reference) const;

    QList<Source> sources;
    QList<Pieces> conditions;
    bool outerJoin = false;
    QString failure;

private:
    bool join();
    bool primary();
    bool fail(const QString &why);

    const Pieces m_pieces;
    qsizetype m_at = 0;
};
