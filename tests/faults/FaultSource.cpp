#include "FaultSource.h"

#include "JetDatabaseWriter.h"

QString FaultSource::write(const QString &path, const QString &table, std::int64_t rows, const QString &noteStem)
{
    JetDatabaseWriter db(path);
    TableSchema schema;
    schema.name = table;
    schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Note"), Jet4::TypeText, 100}};
    TableWriter &first = db.beginTable(schema);
    for (std::int64_t i = 1; i <= rows; ++i)
        first.addRow({i, QStringLiteral("%1 %2").arg(noteStem).arg(i)});
    schema.name = QStringLiteral("After");
    TableWriter &after = db.beginTable(schema);
    after.addRow({std::int64_t(1), QStringLiteral("never sent")});
    db.finish();
    return path;
}
