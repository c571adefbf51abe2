// Writes a Jet 4 (Access 2000) database file: the header page, the catalogue
// (MSysObjects) with the containers and system tables an Access file has, and
// the user tables, whose rows are streamed in one table at a time.
//
//     JetDatabaseWriter db(path);
//     TableWriter &t = db.beginTable(schema);
//     t.addRow(values); ...
//     db.finish();
//
// Of the properties only Required is written. Not written: database
// passwords, encoded pages, relationships, indexes other than a rising Long
// primary key, memo values longer than a page.
#pragma once

#include "MapRowPages.h"
#include "PageFile.h"
#include "TableSchema.h"
#include "TableWriter.h"

#include <memory>
#include <vector>

class JetDatabaseWriter
{
public:
    explicit JetDatabaseWriter(const QString &path);   // throws std::runtime_error
    ~JetDatabaseWriter();

    // Finishes the table begun before, if any.
    TableWriter &beginTable(const TableSchema &schema);
    void finish();

    // Creation date of every file written here (1 January 2024), so that the
    // same arguments give the same bytes.
    static constexpr double CreationDate = 45292.0;

private:
    struct CatalogueEntry
    {
        std::int32_t id;
        std::int32_t parentId;
        QString name;
        int type;
        std::uint32_t flags;
        std::string properties = {};   // the LvProp block; empty for none
    };
    void finishOpenTable();
    void writeEmptySystemTable(const TableSchema &schema);
    void writeCatalogue();
    void writeHeader();

    PageFile m_file;
    std::uint32_t m_headerPage;
    std::unique_ptr<MapRowPages> m_maps;
    std::unique_ptr<TableWriter> m_open;
    std::vector<CatalogueEntry> m_catalogue;
    bool m_finished = false;
};
