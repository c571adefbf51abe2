// One row of an Access file's catalogue as the provider lists it: the object's
// name, its kind and flags as the catalogue stores them, and libmdb's entry for
// reading it (an MdbCatalogEntry).
#pragma once

#include <QString>

struct JetCatalogueObject
{
    // Kinds the provider tells apart (the catalogue's type, as libmdb gives it).
    enum Kind : int { Table = 1, Query = 5, LinkedTable = 6 };
    // Flag bits of tables: 0x80000000 the engine's own, 0x2 Access's own.
    static constexpr quint32 engineTableFlag = 0x80000000u;
    static constexpr quint32 accessTableFlag = 0x00000002u;

    QString name;
    // The name as libmdb gives it, which files the object's properties:
    // 8-bit text, '?' for a character outside the Basic Multilingual Plane.
    QString libraryName;
    int kind = 0;
    quint32 flags = 0;
    void *entry = nullptr;

    bool isTable() const { return kind == Table; }
    // The tables the user made: what "TABLE" means in the tables rowset.
    bool isUserTable() const { return kind == Table && (flags & (engineTableFlag | accessTableFlag)) == 0; }
    // The value of TABLE_TYPE in the tables rowset; empty for objects that
    // the rowset does not list (forms, reports, macros, modules, action queries).
    QString tableType() const;
};
