// The indexes of a table as its definition (the table's definition pages,
// joined) describes them, read here where libmdb loses some: it finds an
// index's columns by the index's own number, where the definition names the
// entry that holds them, so an index numbered past a deleted one comes back
// without columns. Only the Jet 4 and .accdb layout is read. Pure functions
// over bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct JetIndexDefinition
{
    QString name;
    int type = 0;              // 1 primary key, 2 a relationship's, 0 other
    bool unique = false;
    QList<int> columnNumbers;  // the columns' numbers in the definition, in key order
    QList<bool> descending;    // for each of them, whether it sorts descending
};

namespace JetIndexDefinitions {

// Nothing when the bytes do not hold a whole definition of this layout.
std::optional<QList<JetIndexDefinition>> parse(const QByteArray &definition);

} // namespace JetIndexDefinitions
