// One open Access file: the libmdb handle, the checked header, the catalogue,
// and the reading of pages and long values (memo, OLE) that libmdb would only
// give cut to its bind size. A table cursor keeps its database alive through a
// shared pointer, so closing the connection first is safe.
//
// libmdb keeps a single current page per handle (pg_buf), which the table scan
// relies on between rows. Whatever else reads through the handle (a table
// definition, the catalogue) takes that page away; pageBufferUser() says who
// last filled it, so that a cursor can read its page again before the next row.
#pragma once

#include "connectivity/jet/JetCatalogueObject.h"
#include "connectivity/jet/JetComplexColumns.h"
#include "connectivity/jet/JetFileHeader.h"
#include "connectivity/jet/JetUsageMap.h"
#include "connectivity/jet/JetValueDecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

extern "C" {
struct S_MdbTableDef;
}

class JetDecryptedCopy;

class JetDatabase
{
public:
    // Checks the file, opens it with libmdb and reads its catalogue; throws
    // DbError with a description that names the file.
    // codePage, when not 0, is the code page of a Jet 3 file's text in place
    // of the one its header records (Jet 4 and later keep UTF-16).
    static std::shared_ptr<JetDatabase> open(const QString &fileName, const QString &password,
                                             quint16 codePage = 0);
    ~JetDatabase();
    JetDatabase(const JetDatabase &) = delete;
    JetDatabase &operator=(const JetDatabase &) = delete;

    // The libmdb handle (an MdbHandle).
    void *handle() const { return m_handle; }
    const QString &fileName() const { return m_fileName; }
    const JetFileHeader &header() const { return m_header; }
    const JetValueDecoder &decoder() const { return m_decoder; }
    qint64 pageCount() const { return m_pageCount; }

    const QList<JetCatalogueObject> &catalogue() const { return m_catalogue; }
    // The table or query of that name: the exact name first, then, as Jet
    // finds names, without regard to case.
    const JetCatalogueObject *find(const QString &name) const;
    // Whether another listed table or query has the same name as object.
    bool namesake(const JetCatalogueObject &object) const;
    // The multi-value, attachment and version-history columns whose content
    // the provider shows as tables of their own; the one shown under a name
    // (matched as find() matches), or of a table's column.
    const QList<JetComplexColumn> &complexColumns() const { return m_complexColumns; }
    const JetComplexColumn *complexChild(const QString &name) const;
    const JetComplexColumn *complexColumn(const QString &table, const QString &column) const;

    // Reads a table's definition, its columns and, when asked, its indexes.
    // Throws DbError for a definition libmdb cannot read. Free the result with
    // freeTable().
    S_MdbTableDef *readTable(const JetCatalogueObject &object, bool withIndexes);
    static void freeTable(S_MdbTableDef *table);
    // The bytes of a table's definition, its pages joined as libmdb joins
    // them; empty when a page of it cannot be read.
    QByteArray tableDefinition(const JetCatalogueObject &object);
    // The table's usage map as libmdb's scan will walk it. Throws DbError
    // unless libmdb can walk it safely; call it before the first row is
    // fetched.
    JetUsageMap usageMap(const S_MdbTableDef *table, const QString &tableName);
    // One whole page of the file as libmdb reads it (decoded where the file
    // is encoded), or an empty array when it cannot be read. Leaves the
    // handle's current page alone.
    QByteArray readPage(quint32 page);

    // The whole of a memo or OLE value from its 12-byte field in a row: kept
    // in the row, on one other page, or in a chain of pages. Throws DbError
    // when the chain leads outside the file or does not add up.
    QByteArray readLongValue(const uchar *field, int fieldSize);

    const void *pageBufferUser() const { return m_pageBufferUser; }
    void setPageBufferUser(const void *user) { m_pageBufferUser = user; }

    // "The database '<file>' is damaged: <what>."
    QString damaged(const QString &what) const;
    // What is damaged in a file that still opens (a catalogue that lists
    // only part of its objects, a system table whose content the
    // conversion reads that cannot be read); empty for a whole file.
    const QString &damage() const { return m_damage; }

private:
    JetDatabase(const QString &fileName, const JetFileHeader &header, quint16 codePage);
    void checkCataloguePage();
    void checkDefinition(const JetCatalogueObject &object);
    void checkSystemTables();
    void checkTableDefinitions();
    void checkCatalogueProperties();
    struct CatalogueName
    {
        quint32 id = 0;
        QString name;
        bool read = false;
    };
    // From the fields (MdbField) of a catalogue row that lies from start to end on the current page.
    CatalogueName catalogueName(const void *idField, const void *nameField, int start, int end) const;
    QByteArray catalogueProperties(const uchar *field, int fieldSize, int row);
    QByteArray propertyRow(quint32 pageRow, int catalogueRow);
    void readCatalogue();
    QByteArray readRowOfPage(quint32 pageRow);
    // The page of long values as libmdb reads it, or nullptr when it cannot
    // be read.
    const uchar *longValuePage(quint32 page);

    QString m_fileName;
    JetFileHeader m_header;
    // What libmdb reads for an encrypted file; it outlives the handle.
    std::unique_ptr<JetDecryptedCopy> m_decryptedCopy;
    JetValueDecoder m_decoder;
    void *m_handle = nullptr;
    qint64 m_pageCount = 0;
    QList<JetCatalogueObject> m_catalogue;
    // The catalogue's rows' names as they keep them, in the order libmdb
    // reads the rows.
    QList<CatalogueName> m_catalogueNames;
    const void *m_pageBufferUser = nullptr;
    QString m_damage;
    QList<JetComplexColumn> m_complexColumns;
    // The page of long values read last. Access writes the memos of rows
    // written one after another onto the same pages, so most memos are on
    // the page of the one before; libmdb's read costs three system calls.
    // The file is opened for reading only, so the copy stays true.
    QByteArray m_longValuePage;
    quint32 m_longValuePageNumber = 0;
};
