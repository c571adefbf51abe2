// The multi-value, attachment and version-history columns of an .accdb file.
// Such a column keeps only a key in its table's rows; its content lies in a
// hidden table of the engine's (f_<id>_<column>) whose rows name that key.
// MSysComplexColumns maps each column to its hidden table. The provider shows
// each such column's content as a table of its own, named after the table and
// the column, that the conversion copies like any other: the parent's key in
// a column named as the parent's column, then the content.
#pragma once

#include <QList>
#include <QString>
#include <memory>

class JetDatabase;

struct JetComplexColumn
{
    enum class Kind { MultiValue, Attachment, VersionHistory };

    QString parentTable;
    QString column;       // the parent's column, which holds the key
    QString hiddenTable;  // where the content lies
    QString childTable;   // the table the provider shows: "<parentTable>_<column>"
    Kind kind = Kind::MultiValue;
    // The hidden table's columns: the parent's key ("_<column>") and the
    // row's own number ("<a table's name>_<column>"; empty when missing).
    QString parentKeyColumn;
    QString ownKeyColumn;
};

namespace JetComplexColumns {

// The complex columns whose hidden table the catalogue lists; empty for a
// file without them. Throws DbError when MSysComplexColumns cannot be read.
QList<JetComplexColumn> read(const std::shared_ptr<JetDatabase> &database);

} // namespace JetComplexColumns
