// jet_read_all FILE [PASSWORD]: opens FILE with the Jet provider, lists its
// catalogue and indexes and reads every value of every user table. Exit 0 when
// all was read, 2 with the provider's message on stderr otherwise.
#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 64;
    QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
            + ConnectionText::quoteValue(QString::fromLocal8Bit(argv[1]));
    if (argc > 2)
        text += QStringLiteral(";Jet OLEDB:Database Password=") + ConnectionText::quoteValue(QString::fromLocal8Bit(argv[2]));
    try {
        Connection connection;
        connection.open(text);
        QStringList tables;
        for (auto catalogue = connection.openSchema(Ado::adSchemaTables); !catalogue->eof(); catalogue->moveNext())
            if (catalogue->fields().item(QStringLiteral("TABLE_TYPE")).value().toString() == QLatin1String("TABLE"))
                tables.append(catalogue->fields().item(QStringLiteral("TABLE_NAME")).value().toString());
        for (auto indexes = connection.openSchema(Ado::adSchemaIndexes); !indexes->eof(); indexes->moveNext()) {
        }
        qint64 values = 0;
        for (const QString &table : tables) {
            Recordset rows;
            rows.open(SourceQuery::selectAll(table), connection);
            for (; !rows.eof(); rows.moveNext())
                values += rows.fields().count();
        }
        std::printf("%d tables, %lld values\n", int(tables.size()), values);
        return 0;
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", error.description().toUtf8().constData());
        return 2;
    }
}
