// jet_read_all FILE [PASSWORD]: opens FILE with the Jet provider, lists its
// catalogue and indexes and reads every value of every user table. Exit 0 when
// all was read, 2 with the provider's message on stderr otherwise. Prints a
// line "TABLE<TAB>ROWS" for each table read whole, then the totals.
//
// It also stands between libmdb and its own property parser: every block
// libmdb is about to parse while it reads a catalogue is checked as the
// provider checks blocks before the catalogue is read. A block the check
// would refuse reaching libmdb means the provider let through what it should
// have stopped; the program then ends at once with exit status 3.
#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "connectivity/jet/JetPropertyBlock.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

extern "C" {
typedef struct _GPtrArray GPtrArray;

GPtrArray *mdb_kkd_to_props(void *mdb, void *kkd, size_t len)
{
    using Parse = GPtrArray *(*)(void *, void *, size_t);
    static const auto parse = reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "mdb_kkd_to_props"));
    if (!parse || (kkd && !JetPropertyBlock::problem(QByteArray(static_cast<const char *>(kkd), qsizetype(len))).isEmpty()))
        _exit(3);
    return parse(mdb, kkd, len);
}
}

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
        QByteArray counts;
        for (const QString &table : tables) {
            Recordset rows;
            rows.open(SourceQuery::selectAll(table), connection);
            qint64 read = 0;
            for (; !rows.eof(); rows.moveNext()) {
                values += rows.fields().count();
                ++read;
            }
            counts += table.toUtf8() + '\t' + QByteArray::number(read) + '\n';
        }
        // A file that opens with its damage named is not read whole.
        if (!connection.damage().isEmpty())
            throw DbError(connection.damage());
        std::fputs(counts.constData(), stdout);
        std::printf("%d tables, %lld values\n", int(tables.size()), values);
        return 0;
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", error.description().toUtf8().constData());
        return 2;
    }
}
