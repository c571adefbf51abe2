// The file's fixed pages: 0 the header, 1 the first page of usage map rows,
// 2 the catalogue's table definition. The system tables follow, then the
// user tables in the order they are begun.
#include "JetDatabaseWriter.h"

#include "PageBytes.h"
#include "PropertyBlock.h"
#include "Rc4.h"

#include <algorithm>
#include <cstring>

using namespace Jet4;

namespace {

// Lays out a database file by reserving the fixed pages first and filling the header and catalogue
// last. The constructor writes the empty system tables, and each beginTable() closes the table
// before it and opens the next. Both record an entry in m_catalogue, which finish() turns into
// rows once the list is complete. All table writers share one page file and one set of usage map
// pages, so those maps are flushed only after the last table, the catalogue itself, is done.
TableSchema catalogueSchema()
{
    return {QStringLiteral("MSysObjects"),
            {{"Id", TypeLong},
             {"ParentId", TypeLong},
             {"Name", TypeText, 255},
             {"Type", TypeInteger},
             {"DateCreate", TypeDateTime},
             {"DateUpdate", TypeDateTime},
             {"Owner", TypeBinary},
             {"Flags", TypeLong},
             {"Database", TypeMemo},
             {"Connect", TypeMemo},
             {"ForeignName", TypeText, 255},
             {"RmtInfoShort", TypeBinary},
             {"RmtInfoLong", TypeOle},
             {"Lv", TypeOle},
             {"LvProp", TypeOle},
             {"LvModule", TypeOle},
             {"LvExtra", TypeOle}},
            0,
            true};
}

std::vector<TableSchema> emptySystemTables()
{
    return {
        {QStringLiteral("MSysACEs"),
         {{"ObjectId", TypeLong}, {"SID", TypeBinary}, {"ACM", TypeLong}, {"FInheritable", TypeBoolean, 0, false}},
         -1,
         true},
        {QStringLiteral("MSysQueries"),
         {{"ObjectId", TypeLong},
          {"Attribute", TypeByte},
          {"Order", TypeBinary},
          {"Name1", TypeText, 255},
          {"Name2", TypeText, 255},
          {"Expression", TypeMemo},
          {"Flag", TypeInteger},
          {"LvExtra", TypeOle}},
         -1,
         true},
        {QStringLiteral("MSysRelationships"),
         {{"szRelationship", TypeText, 255},
          {"grbit", TypeLong},
          {"ccolumn", TypeLong},
          {"icolumn", TypeLong},
          {"szObject", TypeText, 255},
          {"szColumn", TypeText, 255},
          {"szReferencedObject", TypeText, 255},
          {"szReferencedColumn", TypeText, 255}},
         -1,
         true},
    };
}

} // namespace

JetDatabaseWriter::JetDatabaseWriter(const QString &path)
    : m_file(path)
{
    m_headerPage = m_file.allocate();
    m_maps = std::make_unique<MapRowPages>(m_file, m_file.allocate());
    // Only reserves the page; writeCatalogue() fills it at the end. The three allocations must
    // come first and in this order, or the fixed page numbers would be lost.
    if (m_file.allocate() != CatalogueTdefPage)
        throw std::logic_error("the catalogue must start on its fixed page");

    m_catalogue.push_back({ContainerTablesId, ContainerRootId, "Tables", ObjectTypeContainer, ObjectFlagSystem});
    m_catalogue.push_back({ContainerDatabasesId, ContainerRootId, "Databases", ObjectTypeContainer, ObjectFlagSystem});
    m_catalogue.push_back(
        {ContainerRelationshipsId, ContainerRootId, "Relationships", ObjectTypeContainer, ObjectFlagSystem});
    m_catalogue.push_back({DatabaseObjectId, ContainerDatabasesId, "MSysDb", ObjectTypeDatabase, ObjectFlagSystem});
    m_catalogue.push_back(
        {std::int32_t(CatalogueTdefPage), ContainerTablesId, "MSysObjects", ObjectTypeTable, ObjectFlagSystem});
    for (const TableSchema &s : emptySystemTables())
        writeEmptySystemTable(s);
}

// Does not call finish(), so a writer destroyed without it leaves the catalogue and header
// unwritten.
JetDatabaseWriter::~JetDatabaseWriter() = default;

void JetDatabaseWriter::writeEmptySystemTable(const TableSchema &schema)
{
    TableWriter t(m_file, *m_maps, schema, m_file.allocate());
    t.finish();
    m_catalogue.push_back({std::int32_t(t.tdefPage()), ContainerTablesId, schema.name, ObjectTypeTable, ObjectFlagSystem});
}

TableWriter &JetDatabaseWriter::beginTable(const TableSchema &schema)
{
    finishOpenTable();
    m_open = std::make_unique<TableWriter>(m_file, *m_maps, schema, m_file.allocate());
    // A table's id in the catalogue is the page number of its definition, known as soon as the
    // writer exists, so the entry need not wait for the rows.
    m_catalogue.push_back({std::int32_t(m_open->tdefPage()), ContainerTablesId, schema.name, ObjectTypeTable,
                           schema.system ? ObjectFlagSystem : 0, PropertyBlock::of(schema)});
    return *m_open;
}

void JetDatabaseWriter::finishOpenTable()
{
    if (m_open) {
        m_open->finish();
        m_open.reset();
    }
}

void JetDatabaseWriter::writeCatalogue()
{
    // The containers were recorded first although their ids, such as 0x0F000001, are far above a
    // page number like 2. Sorting makes the ids rise with the rows, as LongKeyIndexWriter demands
    // of its keys.
    std::sort(m_catalogue.begin(), m_catalogue.end(),
              [](const CatalogueEntry &a, const CatalogueEntry &b) { return a.id < b.id; });
    TableWriter t(m_file, *m_maps, catalogueSchema(), CatalogueTdefPage);
    for (const CatalogueEntry &e : m_catalogue) {
        // One element per column of catalogueSchema(), addressed by position: 7 is Flags and 14 is
        // LvProp. Inserting a column there shifts these numbers.
        std::vector<Value> row(17);
        row[0] = std::int64_t(e.id);
        row[1] = std::int64_t(e.parentId);
        row[2] = e.name;
        row[3] = std::int64_t(e.type);
        row[4] = CreationDate;
        row[5] = CreationDate;
        // Going through 32 bits turns the system flag 0x80000000 into -2147483648, which a signed
        // Long can hold; converted directly it would be 2147483648, out of range.
        row[7] = std::int64_t(std::int32_t(e.flags));
        if (!e.properties.empty())
            row[14] = Bytes{e.properties};
        t.addRow(row);
    }
    t.finish();
}

void JetDatabaseWriter::writeHeader()
{
    std::uint8_t page[PageSize] = {};
    PageBytes::putU32(page + HeaderMagicOffset, HeaderMagic);
    std::memcpy(page + HeaderFormatNameOffset, HeaderFormatName, std::strlen(HeaderFormatName) + 1);
    PageBytes::putU32(page + HeaderVersionOffset, VersionJet4);

    std::memcpy(page + HeaderEncryptedOffset, HeaderEngineBytes, sizeof HeaderEngineBytes);
    PageBytes::putU16(page + HeaderCodePageOffset, CodePageWestern);
    PageBytes::putU32(page + HeaderDatabaseKeyOffset, 0);
    // No password: the stored bytes are the mask alone, the integer part of
    // the creation date repeated.
    for (int i = 0; i < HeaderPasswordLength; i += 4)
        PageBytes::putU32(page + HeaderPasswordOffset + i, std::uint32_t(CreationDate));
    PageBytes::putU16(page + HeaderUnknownWordOffset, HeaderUnknownWord);
    PageBytes::putU16(page + HeaderSortOrderOffset, SortOrderGeneral);
    PageBytes::putDouble(page + HeaderCreationDateOffset, CreationDate);
    // Must follow every field from 0x18 up to 0x98, since those are set in plain form and
    // encrypted together. The magic, format name and version lie before that area and stay
    // readable.
    Rc4::apply(HeaderKey, sizeof HeaderKey, page + HeaderEncryptedOffset, HeaderEncryptedLength);
    m_file.write(m_headerPage, page);
}

void JetDatabaseWriter::finish()
{
    if (m_finished)
        return;
    // Set before the work starts, so a second call returns at once even if the first one threw.
    m_finished = true;
    finishOpenTable();
    writeCatalogue();
    // The catalogue's own table writer also uses the maps, so flushing them any earlier would miss
    // its changes.
    m_maps->flush();
    writeHeader();
    m_file.close();
}
