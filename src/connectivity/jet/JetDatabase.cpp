#include "connectivity/jet/JetDatabase.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetCatalogueObject.h"
#include "connectivity/jet/JetDecryptedCopy.h"
#include "connectivity/jet/JetFileCheck.h"
#include "connectivity/jet/JetOutputSilencer.h"
#include "connectivity/jet/JetPropertyBlock.h"
#include "connectivity/jet/JetRowSpan.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <array>
#include <cstdio>
#include <cstring>

#include <mdbtools.h>

namespace {

// Facts of the page format that libmdb does not name.
constexpr int cataloguePage = 2;
constexpr uchar tableDefinitionPage = 0x02;
constexpr uchar dataPage = 0x01;
// Memo and OLE fields: a 12-byte reference in the row.
constexpr int longValueFieldSize = 12;
constexpr quint32 longValueInline = 0x80000000u;
constexpr quint32 longValueSinglePage = 0x40000000u;
constexpr quint32 longValueLengthMask = 0x3FFFFFFFu;
// What a long value sets aside at once; a longer one grows as its pages are read.
constexpr qsizetype longValueReserveLimit = qsizetype(1) << 20;
// The largest length field of a chain of long-value rows; above it libmdb
// knows no such value.
constexpr quint32 longValueChainLimit = 0x0FFFFFFFu;
// The catalogue columns libmdb reads for every object.
const char *const catalogueColumns[] = {"Id", "Name", "Type", "Flags", "LvProp"};
constexpr int idColumn = 0;
constexpr int nameColumn = 1;
constexpr int propertyColumn = 4;

MdbHandle *mdb(void *handle)
{
    return static_cast<MdbHandle *>(handle);
}

} // namespace

JetDatabase::JetDatabase(const QString &fileName, const JetFileHeader &header, quint16 codePage)
    : m_fileName(fileName), m_header(header), m_decoder(header.isJet3(), codePage != 0 ? codePage : header.codePage())
{
}

JetDatabase::~JetDatabase()
{
    if (m_handle) {
        JetOutputSilencer quiet;
        mdb_close(mdb(m_handle));
    }
}

QString JetDatabase::damaged(const QString &what) const
{
    return QStringLiteral("The database %1 is damaged: %2.").arg(JetFileCheck::quoted(m_fileName), what);
}

std::shared_ptr<JetDatabase> JetDatabase::open(const QString &fileName, const QString &password, quint16 codePage)
{
    const JetFileHeader header = JetFileCheck::check(fileName);
    std::shared_ptr<JetDatabase> database(new JetDatabase(fileName, header, codePage));
    const QString name = JetFileCheck::quoted(fileName);
    if (!database->m_decoder.isValid() && codePage != 0)
        throw DbError(QStringLiteral("The code page %2 named for the text of the database %1 is not one this "
                                     "system can decode.")
                              .arg(name)
                              .arg(codePage));
    if (!database->m_decoder.isValid())
        throw DbError(QStringLiteral("The database %1 keeps its text in code page %2, which this system "
                                     "cannot decode.")
                              .arg(name)
                              .arg(codePage != 0 ? codePage : header.codePage()));

    // An encrypted file is read from its decrypted copy, after its password.
    database->m_decryptedCopy = JetDecryptedCopy::decrypt(fileName, header, password);
    JetOutputSilencer quiet;
    database->m_handle = database->m_decryptedCopy
            ? database->m_decryptedCopy->openHandle()
            : mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS);
    if (!database->m_handle)
        throw DbError(QStringLiteral("Unrecognized database format %1: libmdb cannot open it.").arg(name));
    MdbHandle *handle = mdb(database->m_handle);
    if (handle->fmt->pg_size != header.pageSize())
        throw DbError(database->damaged(QStringLiteral("its page size does not match its format")));
    database->m_pageCount = QFileInfo(fileName).size() / header.pageSize();

    database->checkCataloguePage();
    if (!database->m_decryptedCopy && header.hasPassword() && !header.acceptsPassword(password))
        throw DbError(JetFileCheck::wrongPassword(fileName));
    database->checkCatalogueProperties();
    database->readCatalogue();
    database->checkSystemTables();
    database->checkTableDefinitions();
    try {
        database->m_complexColumns = JetComplexColumns::read(database);
    } catch (const DbError &) {
        // Without the map the complex columns keep only their keys, and
        // each is named as not carried over.
        database->m_complexColumns.clear();
    }
    // A content table may not take the name of a table the file has.
    database->m_complexColumns.removeIf(
            [&](const JetComplexColumn &column) { return database->find(column.childTable) != nullptr; });
    return database;
}

void JetDatabase::checkCataloguePage()
{
    MdbHandle *handle = mdb(m_handle);
    const bool read = mdb_read_pg(handle, cataloguePage) == handle->fmt->pg_size;
    if (read && handle->pg_buf[0] == tableDefinitionPage)
        return;
    throw DbError(damaged(QStringLiteral("its catalogue page cannot be read")));
}

// libmdb parses the property block of every catalogue row while it reads the
// catalogue, trusting every length in it, and follows the block's chain of
// rows to its end. This reads the same rows as libmdb and each block as libmdb
// assembles it, and refuses the file where libmdb would loop or read outside
// the block.
void JetDatabase::checkCatalogueProperties()
{
    MdbHandle *handle = mdb(m_handle);
    MdbCatalogEntry entry{};
    entry.mdb = handle;
    entry.object_type = MDB_TABLE;
    entry.table_pg = cataloguePage;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
    JetCatalogueObject object;
    object.name = QStringLiteral("MSysObjects");
    object.kind = JetCatalogueObject::Table;
    object.entry = &entry;
    MdbTableDef *table = readTable(object, false);
    struct Free {
        MdbTableDef *table;
        ~Free() { JetDatabase::freeTable(table); }
    } freeLater{table};

    // libmdb takes what it needs of each row from these columns by name; one
    // that is missing leaves it reading what it never filled.
    int columns[std::size(catalogueColumns)];
    for (size_t c = 0; c < std::size(catalogueColumns); ++c) {
        columns[c] = -1;
        for (guint i = 0; i < table->columns->len; ++i) {
            const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
            if (std::strcmp(column->name, catalogueColumns[c]) == 0)
                columns[c] = int(i);
        }
        if (columns[c] < 0)
            throw DbError(damaged(QStringLiteral("its catalogue has no column '%1'")
                                          .arg(QLatin1String(catalogueColumns[c]))));
    }
    const int lvProp = columns[propertyColumn];
    if (table->num_cols > 256)
        throw DbError(damaged(QStringLiteral("its catalogue has too many columns")));

    // libmdb's own reading of the catalogue walks the same page map.
    usageMap(table, object.name);
    const int pageSize = int(handle->fmt->pg_size);
    const int rowCountOffset = handle->fmt->row_count_offset;
    {
        JetOutputSilencer quiet;
        m_pageBufferUser = nullptr;
        mdb_rewind_table(table);
    }
    for (int row = 0;; ++row) {
        std::array<MdbField, 256> fields{};
        int start = 0, end = 0;
        {
            JetOutputSilencer quiet;
            m_pageBufferUser = nullptr;
            if (!mdb_fetch_row(table))
                break;
            // The row mdb_fetch_row read is still on the page, one below cur_row.
            const uchar *page = handle->pg_buf;
            const int pageRow = int(table->cur_row) - 1;
            const int rows = qFromLittleEndian<quint16>(page + rowCountOffset);
            if (pageRow < 0 || pageRow >= rows || rowCountOffset + 2 + 2 * rows > pageSize)
                throw DbError(damaged(QStringLiteral("its catalogue has a row that cannot be found on its page")));
            const JetRowSpan span = JetRowSpan::of(page, rowCountOffset, pageRow, pageSize);
            start = span.start;
            end = span.end;
            if (start >= end || end > pageSize
                || mdb_crack_row(table, start, size_t(end - start), fields.data()) < 0)
                throw DbError(damaged(QStringLiteral("its catalogue has a row whose fields cannot be read")));
        }
        const MdbField *field = nullptr;
        const MdbField *idField = nullptr;
        const MdbField *nameField = nullptr;
        for (guint i = 0; i < table->num_cols; ++i) {
            if (fields[i].colnum == lvProp)
                field = &fields[i];
            else if (fields[i].colnum == columns[idColumn])
                idField = &fields[i];
            else if (fields[i].colnum == columns[nameColumn])
                nameField = &fields[i];
        }
        m_catalogueNames.append(catalogueName(idField, nameField, start, end));
        if (!field || field->is_null)
            continue;
        if (field->start < start || field->siz < 0 || field->start + field->siz > end)
            throw DbError(damaged(QStringLiteral("its catalogue row %1 has properties outside the row").arg(row)));
        const QByteArray block = catalogueProperties(handle->pg_buf + field->start, field->siz, row);
        const QString wrong = JetPropertyBlock::problem(block);
        if (!wrong.isEmpty())
            throw DbError(damaged(QStringLiteral("the properties of its catalogue row %1 cannot be read: %2")
                                          .arg(row)
                                          .arg(wrong)));
    }
}

// The name of a catalogue row as the row keeps it, beside its id as libmdb
// files it (the low 24 bits); no name when the row does not hold both.
JetDatabase::CatalogueName JetDatabase::catalogueName(const void *idField, const void *nameField, int start,
                                                      int end) const
{
    const auto *id = static_cast<const MdbField *>(idField);
    const auto *name = static_cast<const MdbField *>(nameField);
    const auto within = [&](const MdbField *field) {
        return field && !field->is_null && field->start >= start && field->siz >= 0 && field->start + field->siz <= end;
    };
    CatalogueName found;
    if (!within(id) || id->siz != 4 || !within(name))
        return found;
    const uchar *page = mdb(m_handle)->pg_buf;
    found.id = qFromLittleEndian<quint32>(page + id->start) & 0x00FFFFFFu;
    found.name = m_decoder.text(reinterpret_cast<const char *>(page + name->start), name->siz);
    found.read = !m_decoder.lastTextInvalid();
    return found;
}

// The property block of a catalogue row, assembled as libmdb assembles it:
// an inline value is the rest of the field, a single-page value the whole row
// it points to, a chain every row to its end, whatever the recorded length
// says.
QByteArray JetDatabase::catalogueProperties(const uchar *field, int fieldSize, int row)
{
    if (fieldSize < longValueFieldSize)
        throw DbError(damaged(QStringLiteral("its catalogue row %1 has a property field of %2 bytes")
                                      .arg(row)
                                      .arg(fieldSize)));
    const quint32 lengthField = qFromLittleEndian<quint32>(field);
    const quint32 pageRow = qFromLittleEndian<quint32>(field + 4);
    if (lengthField & longValueInline)
        return QByteArray(reinterpret_cast<const char *>(field + longValueFieldSize),
                          fieldSize - longValueFieldSize);
    if (lengthField & longValueSinglePage)
        return propertyRow(pageRow, row);
    if (lengthField > longValueChainLimit)
        throw DbError(damaged(QStringLiteral("its catalogue row %1 has properties of an unknown kind").arg(row)));
    // The first row is read even when the link is zero, and its link is
    // followed even when the row holds nothing else; every later row of four
    // bytes or fewer ends the chain. A link seen before would repeat forever.
    QByteArray block;
    QSet<quint32> seen{pageRow};
    QByteArray part = propertyRow(pageRow, row);
    if (part.size() < 4)
        return block;
    quint32 link = qFromLittleEndian<quint32>(part.constData());
    block.append(part.constData() + 4, part.size() - 4);
    while (link != 0) {
        if (seen.contains(link))
            throw DbError(damaged(QStringLiteral("the properties of its catalogue row %1 are a chain of rows that "
                                                 "leads back to itself")
                                          .arg(row)));
        seen.insert(link);
        part = propertyRow(link, row);
        if (part.size() <= 4)
            break;
        link = qFromLittleEndian<quint32>(part.constData());
        block.append(part.constData() + 4, part.size() - 4);
    }
    return block;
}

// A row of a long-value page, found as libmdb finds it (no check of the page's
// kind or row count, which libmdb does not make either).
QByteArray JetDatabase::propertyRow(quint32 pageRow, int catalogueRow)
{
    MdbHandle *handle = mdb(m_handle);
    const quint32 page = pageRow >> 8;
    const int row = int(pageRow & 0xFF);
    const int pageSize = int(handle->fmt->pg_size);
    const QString what = QStringLiteral("the properties of its catalogue row %1 point to page %2, row %3, which "
                                        "does not hold them")
                                 .arg(catalogueRow)
                                 .arg(page)
                                 .arg(row);
    // Page 0 is the header; libmdb reads it like any other. A page past the
    // end of a cut file gives libmdb nothing to parse, as it gives us nothing:
    // the file still opens, so that the tables the cut spared can be saved,
    // and each table the cut reached fails on its own.
    if (qint64(page) >= m_pageCount)
        return QByteArray();
    {
        JetOutputSilencer quiet;
        if (mdb_read_alt_pg(handle, page) != pageSize)
            throw DbError(damaged(what));
    }
    const uchar *buffer = handle->alt_pg_buf;
    const int rowCountOffset = handle->fmt->row_count_offset;
    const auto [start, end] = JetRowSpan::of(buffer, rowCountOffset, row, pageSize);
    if (start >= pageSize || start > end || end > pageSize)
        throw DbError(damaged(what));
    return QByteArray(reinterpret_cast<const char *>(buffer + start), end - start);
}

void JetDatabase::readCatalogue()
{
    MdbHandle *handle = mdb(m_handle);
    m_pageBufferUser = nullptr;
    GPtrArray *entries = mdb_read_catalog(handle, MDB_ANY);
    if (!entries)
        throw DbError(damaged(QStringLiteral("its catalogue cannot be read")));
    for (guint i = 0; i < entries->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(entries, i));
        JetCatalogueObject object;
        object.libraryName = QString::fromUtf8(entry->object_name);
        object.name = object.libraryName;
        // libmdb reads the catalogue's rows in the order they were read
        // here, one entry a row, but keeps each name as 8-bit text: a
        // character outside the Basic Multilingual Plane becomes '?', so
        // two names apart become one, and a NUL ends the name. The name
        // the row keeps is taken instead.
        if (i < guint(m_catalogueNames.size()) && m_catalogueNames[i].read
            && m_catalogueNames[i].id == quint32(entry->table_pg))
            object.name = m_catalogueNames[i].name;
        object.kind = entry->object_type;
        object.flags = quint32(entry->flags);
        object.entry = entry;
        // A table or query without a name could be neither listed nor read.
        if (object.name.isEmpty() && !object.tableType().isEmpty())
            throw DbError(damaged(QStringLiteral("its catalogue lists a %1 without a name")
                                          .arg(object.isTable() ? QStringLiteral("table") : QStringLiteral("query or linked table"))));
        m_catalogue.append(object);
    }
    // libmdb stops reading the catalogue quietly where the file is cut short;
    // the catalogue table's own row count tells whether anything is missing.
    // The objects it did read may all be whole: the file opens, and says so.
    // Access does not keep that count exact: one lower than the objects read
    // loses nothing, and the objects themselves are checked as they are read.
    for (const JetCatalogueObject &object : std::as_const(m_catalogue)) {
        if (object.isTable() && object.name == QLatin1String("MSysObjects")) {
            S_MdbTableDef *table = readTable(object, false);
            const quint64 expected = table->num_rows;
            freeTable(table);
            if (expected > quint64(m_catalogue.size()))
                m_damage = damaged(QStringLiteral("its catalogue should list %1 objects, but only %2 could be read; "
                                                  "the tables it lists are read one by one, and those it lost are "
                                                  "not converted")
                                           .arg(expected)
                                           .arg(m_catalogue.size()));
            return;
        }
    }
    throw DbError(damaged(QStringLiteral("its catalogue does not list itself")));
}

// The system tables: one whose rows the conversion reads that cannot be
// read costs what it keeps, and the file says so when it opens rather than
// when the table is first read, so that a run without the design still
// learns of it.
void JetDatabase::checkSystemTables()
{
    static const struct
    {
        const char *name;
        const char *keeps;
    } tables[] = {
            {"MSysQueries", "the texts of its saved queries"},
            {"MSysRelationships", "its relationships"},
            {"MSysComplexColumns", "where the content of its multi-value, attachment and version-history columns is"},
    };
    QStringList lost;
    // Access and the engine name their own tables MSys..., the content
    // tables of complex columns f_<32 hex digits>_..., and temporary ones
    // ~...: a table flagged as theirs under another name is one whose
    // catalogue row is damaged, most likely a user's table, which would
    // otherwise drop out of the list of tables without a word.
    static const QRegularExpression systemName(QStringLiteral("^(MSys|~|f_[0-9A-F]{32}_)"));
    for (const JetCatalogueObject &object : std::as_const(m_catalogue)) {
        if (object.isTable() && !object.isUserTable() && !systemName.match(object.name).hasMatch())
            lost.append(QStringLiteral("its catalogue marks the table '%1' as one of Access's own, under a name "
                                       "Access does not give its tables, so it is not converted")
                                .arg(object.name));
    }
    for (const auto &table : tables) {
        const JetCatalogueObject *object = find(QLatin1String(table.name));
        if (!object || !object->isTable() || object->name != QLatin1String(table.name))
            continue;
        try {
            S_MdbTableDef *definition = readTable(*object, false);
            struct Free {
                S_MdbTableDef *table;
                ~Free() { JetDatabase::freeTable(table); }
            } freeLater{definition};
            usageMap(definition, object->name);
        } catch (const DbError &) {
            lost.append(QStringLiteral("its table '%1', which keeps %2, cannot be read, so what it keeps is not "
                                       "converted")
                                .arg(QLatin1String(table.name), QLatin1String(table.keeps)));
        }
    }
    if (lost.isEmpty())
        return;
    const QString damage = damaged(lost.join(QStringLiteral("; ")));
    m_damage = m_damage.isEmpty() ? damage : m_damage + QLatin1Char(' ') + damage;
}

// A user table whose definition cannot be read, or whose usage map cannot
// be walked or marks pages beyond the end of the file, is named when the
// file opens, so that a test of the file or a list of its tables says so
// before any run; the table itself fails with its damage when its rows are
// read, and no other table does. Only the maps are read here, no data page.
void JetDatabase::checkTableDefinitions()
{
    QStringList unreadable;
    QStringList unwalkable;
    QStringList cut;
    for (const JetCatalogueObject &object : std::as_const(m_catalogue)) {
        if (!object.isUserTable())
            continue;
        const QString quoted = QLatin1Char('\'') + object.name + QLatin1Char('\'');
        std::unique_ptr<S_MdbTableDef, void (*)(S_MdbTableDef *)> table(nullptr, freeTable);
        try {
            table.reset(readTable(object, false));
        } catch (const DbError &) {
            unreadable.append(quoted);
            continue;
        }
        try {
            if (usageMap(table.get(), object.name).pagesBeyondEnd() > 0)
                cut.append(quoted);
        } catch (const DbError &) {
            unwalkable.append(quoted);
        }
    }
    QStringList found;
    if (!unreadable.isEmpty())
        found.append(QStringLiteral("the definition of table %1 cannot be read, so its rows are not converted")
                             .arg(unreadable.join(QStringLiteral(", "))));
    if (!unwalkable.isEmpty())
        found.append(QStringLiteral("the page map of table %1 cannot be read, so its rows are not converted")
                             .arg(unwalkable.join(QStringLiteral(", "))));
    if (!cut.isEmpty())
        found.append(QStringLiteral("the data pages of table %1 lie beyond the end of the file, so not all its rows "
                                    "can be read")
                             .arg(cut.join(QStringLiteral(", "))));
    if (found.isEmpty())
        return;
    const QString damage = damaged(found.join(QStringLiteral("; ")));
    m_damage = m_damage.isEmpty() ? damage : m_damage + QLatin1Char(' ') + damage;
}

const JetComplexColumn *JetDatabase::complexChild(const QString &name) const
{
    for (const JetComplexColumn &column : m_complexColumns)
        if (column.childTable == name)
            return &column;
    for (const JetComplexColumn &column : m_complexColumns)
        if (column.childTable.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

const JetComplexColumn *JetDatabase::complexColumn(const QString &table, const QString &column) const
{
    for (const JetComplexColumn &complex : m_complexColumns)
        if (complex.parentTable == table && complex.column == column)
            return &complex;
    return nullptr;
}

const JetCatalogueObject *JetDatabase::find(const QString &name) const
{
    for (const JetCatalogueObject &object : m_catalogue)
        if (object.name == name && !object.tableType().isEmpty())
            return &object;
    for (const JetCatalogueObject &object : m_catalogue)
        if (object.name.compare(name, Qt::CaseInsensitive) == 0 && !object.tableType().isEmpty())
            return &object;
    return nullptr;
}

bool JetDatabase::namesake(const JetCatalogueObject &object) const
{
    for (const JetCatalogueObject &other : m_catalogue)
        if (&other != &object && other.name == object.name && !other.tableType().isEmpty())
            return true;
    return false;
}

S_MdbTableDef *JetDatabase::readTable(const JetCatalogueObject &object, bool withIndexes)
{
    auto *entry = static_cast<MdbCatalogEntry *>(object.entry);
    const QString what = QStringLiteral("the definition of table '%1' cannot be read").arg(object.name);
    if (qint64(entry->table_pg) <= 0 || qint64(entry->table_pg) >= m_pageCount)
        throw DbError(damaged(what));
    checkDefinition(object);

    JetOutputSilencer quiet;
    m_pageBufferUser = nullptr;
    MdbTableDef *table = mdb_read_table(entry);
    if (!table)
        throw DbError(damaged(what));
    // mdb_read_indices answers with table->indices, not with its result.
    if (withIndexes && mdb_read_columns(table))
        mdb_read_indices(table);
    else if (!withIndexes)
        mdb_read_columns(table);
    if (!table->columns || table->columns->len != table->num_cols || (withIndexes && !table->indices)) {
        mdb_free_tabledef(table);
        throw DbError(damaged(what));
    }
    return table;
}

// libmdb reads a definition's columns and indexes across its chain of
// pages for as many entries as the definition's counts say, following each
// page's link wherever it leads. The chain must be one of definition pages
// inside the file that never comes back to itself, and the counts must fit
// in it, or libmdb would read on through whatever pages the links name.
void JetDatabase::checkDefinition(const JetCatalogueObject &object)
{
    const QByteArray definition = tableDefinition(object);
    const QString what = QStringLiteral("the definition of table '%1' ").arg(object.name);
    if (definition.isEmpty())
        throw DbError(damaged(what + QStringLiteral("is a chain of pages that cannot be followed")));
    const MdbFormatConstants *format = mdb(m_handle)->fmt;
    const auto *bytes = reinterpret_cast<const uchar *>(definition.constData());
    const qint64 columns = qFromLittleEndian<quint16>(bytes + format->tab_num_cols_offset);
    const qint64 indexes = qFromLittleEndian<qint32>(bytes + format->tab_num_idxs_offset);
    const qint64 realIndexes = qFromLittleEndian<qint32>(bytes + format->tab_num_ridxs_offset);
    const qint64 size = definition.size();
    if (indexes < 0 || realIndexes < 0 || indexes * format->tab_ridx_entry_size > size
        || format->tab_cols_start_offset + realIndexes * format->tab_ridx_entry_size
                        + columns * format->tab_col_entry_size
                > size)
        throw DbError(damaged(what + QStringLiteral("counts more columns and indexes than it holds")));
}

QByteArray JetDatabase::tableDefinition(const JetCatalogueObject &object)
{
    // Each page after the first continues the definition behind its own
    // 8-byte header; its bytes 4 to 7 link to the next page.
    constexpr int continuedHeader = 8;
    MdbHandle *handle = mdb(m_handle);
    const int pageSize = int(handle->fmt->pg_size);
    QByteArray definition;
    QSet<quint32> seen;
    quint32 page = quint32(static_cast<MdbCatalogEntry *>(object.entry)->table_pg);
    while (page != 0) {
        if (qint64(page) >= m_pageCount || seen.contains(page))
            return QByteArray();
        seen.insert(page);
        {
            JetOutputSilencer quiet;
            if (mdb_read_alt_pg(handle, page) != pageSize || handle->alt_pg_buf[0] != tableDefinitionPage)
                return QByteArray();
        }
        const char *bytes = reinterpret_cast<const char *>(handle->alt_pg_buf);
        if (definition.isEmpty())
            definition.append(bytes, pageSize);
        else
            definition.append(bytes + continuedHeader, pageSize - continuedHeader);
        page = qFromLittleEndian<quint32>(handle->alt_pg_buf + 4);
    }
    return definition;
}

void JetDatabase::freeTable(S_MdbTableDef *table)
{
    if (table) {
        JetOutputSilencer quiet;
        mdb_free_tabledef(table);
    }
}

JetUsageMap JetDatabase::usageMap(const S_MdbTableDef *table, const QString &tableName)
{
    // libmdb trusts the map: a missing map crashes it and a map page
    // outside the file leaves it without a page to read.
    MdbHandle *handle = mdb(m_handle);
    const quint32 definitionPage = quint32(table->entry->table_pg);
    const QByteArray definition = readPage(definitionPage);
    JetUsageMap::Place place;
    place.pageSize = int(handle->fmt->pg_size);
    place.pageCount = m_pageCount;
    place.definitionPage = definitionPage;
    place.rowCountOffset = handle->fmt->row_count_offset;
    if (definition.size() == place.pageSize)
        place.mapPage = qFromLittleEndian<quint32>(definition.constData() + handle->fmt->tab_usage_map_offset) >> 8;
    JetUsageMap map(table->usage_map, qsizetype(table->usage_map ? table->map_sz : 0), place,
                    [this](quint32 page) { return readPage(page); });
    if (!map.unwalkable().isEmpty())
        throw DbError(damaged(QStringLiteral("table '%1' %2").arg(tableName, map.unwalkable())));
    return map;
}

QByteArray JetDatabase::readPage(quint32 page)
{
    MdbHandle *handle = mdb(m_handle);
    const int pageSize = int(handle->fmt->pg_size);
    if (qint64(page) >= m_pageCount)
        return QByteArray();
    JetOutputSilencer quiet;
    if (mdb_read_alt_pg(handle, page) != pageSize)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(handle->alt_pg_buf), pageSize);
}

QByteArray JetDatabase::readRowOfPage(quint32 pageRow)
{
    MdbHandle *handle = mdb(m_handle);
    const quint32 page = pageRow >> 8;
    const int row = int(pageRow & 0xFF);
    const int pageSize = int(handle->fmt->pg_size);
    // Written only when it is needed: this runs for every memo of every row.
    const auto what = [&] {
        return QStringLiteral("a memo or OLE value points to page %1, row %2, which does not hold one")
                .arg(page)
                .arg(row);
    };
    if (page == 0 || qint64(page) >= m_pageCount)
        throw DbError(damaged(what()));
    const uchar *buffer = longValuePage(page);
    if (!buffer)
        throw DbError(damaged(what()));
    const int rowCountOffset = handle->fmt->row_count_offset;
    const int rows = qFromLittleEndian<quint16>(buffer + rowCountOffset);
    if (buffer[0] != dataPage || row >= rows || rowCountOffset + 2 + 2 * rows > pageSize)
        throw DbError(damaged(what()));
    const auto [start, end] = JetRowSpan::of(buffer, rowCountOffset, row, pageSize);
    if (start < rowCountOffset + 2 + 2 * rows || start > end || end > pageSize)
        throw DbError(damaged(what()));
    return QByteArray(reinterpret_cast<const char *>(buffer + start), end - start);
}

const uchar *JetDatabase::longValuePage(quint32 page)
{
    MdbHandle *handle = mdb(m_handle);
    const int pageSize = int(handle->fmt->pg_size);
    if (m_longValuePageNumber != page || m_longValuePage.size() != pageSize) {
        m_longValuePageNumber = 0;
        JetOutputSilencer quiet;
        if (mdb_read_alt_pg(handle, page) != pageSize)
            return nullptr;
        m_longValuePage.resize(pageSize);
        std::memcpy(m_longValuePage.data(), handle->alt_pg_buf, size_t(pageSize));
        m_longValuePageNumber = page;
    }
    return reinterpret_cast<const uchar *>(m_longValuePage.constData());
}

QByteArray JetDatabase::readLongValue(const uchar *field, int fieldSize)
{
    if (fieldSize < longValueFieldSize)
        throw DbError(damaged(QStringLiteral("a memo or OLE field is too short")));
    const quint32 lengthField = qFromLittleEndian<quint32>(field);
    const qsizetype length = qsizetype(lengthField & longValueLengthMask);
    const QString wrongLength = QStringLiteral("a memo or OLE value is shorter than its recorded length");

    if (lengthField & longValueInline) {
        if (length > fieldSize - longValueFieldSize)
            throw DbError(damaged(wrongLength));
        return QByteArray(reinterpret_cast<const char *>(field + longValueFieldSize), length);
    }
    quint32 pageRow = qFromLittleEndian<quint32>(field + 4);
    if (length == 0)
        return QByteArray();
    if (lengthField & longValueSinglePage) {
        const QByteArray row = readRowOfPage(pageRow);
        if (row.size() < length)
            throw DbError(damaged(wrongLength));
        return row.left(length);
    }
    // A chain: every row begins with the reference to the next one. A chain
    // longer than the file has rows is a loop. The recorded length is
    // checked against the file before any memory is set aside for it: a
    // damaged length must not ask for a gigabyte.
    if (length > m_pageCount * qint64(m_header.pageSize()))
        throw DbError(damaged(QStringLiteral("a memo or OLE value records a length of %1 bytes, more than the "
                                             "whole file holds")
                                      .arg(length)));
    QByteArray value;
    value.reserve(qMin<qsizetype>(length, longValueReserveLimit));
    qint64 links = 0;
    while (value.size() < length) {
        if (pageRow == 0 || ++links > m_pageCount * 256)
            throw DbError(damaged(wrongLength));
        const QByteArray row = readRowOfPage(pageRow);
        if (row.size() < 4)
            throw DbError(damaged(wrongLength));
        pageRow = qFromLittleEndian<quint32>(row.constData());
        value.append(row.constData() + 4, qMin(row.size() - 4, length - value.size()));
    }
    return value;
}
