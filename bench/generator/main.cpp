// tabvault-benchgen: writes the benchmark's Access (Jet 4) file.
//     tabvault-benchgen [--rows N] OUTPUT.mdb
#include "BenchmarkData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    std::int64_t rows = 1000000;
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--rows" && i + 1 < args.size()) {
            bool ok = false;
            rows = args[++i].toLongLong(&ok);
            if (!ok || rows < 0 || rows > 100000000) {
                std::fprintf(stderr, "--rows needs a number from 0 to 100000000\n");
                return 2;
            }
        } else if (output.isEmpty() && !args[i].startsWith("--")) {
            output = args[i];
        } else {
            std::fprintf(stderr, "usage: tabvault-benchgen [--rows N] OUTPUT.mdb\n");
            return 2;
        }
    }
    if (output.isEmpty()) {
        std::fprintf(stderr, "usage: tabvault-benchgen [--rows N] OUTPUT.mdb\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        BenchmarkData::write(output, rows);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tabvault-benchgen: %s\n", e.what());
        return 1;
    }
    for (const BenchmarkTable &t : BenchmarkData::tables(rows))
        std::printf("%s\t%lld\n", qPrintable(t.schema.name), static_cast<long long>(t.rowCount));
    std::fprintf(stderr, "wrote %s in %.1f s\n", qPrintable(output), double(timer.elapsed()) / 1000.0);
    return 0;
}
