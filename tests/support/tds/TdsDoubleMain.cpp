// tabvault-tds-double: the TDS test double as a program, for the benchmark.
//   tabvault-tds-double PORTFILE [STATEMENTS]
// Listens on a free loopback port, writes the port to PORTFILE, and serves
// until SIGTERM or SIGINT; then prints "requests N", "batches N" and "row
// batches N" (inserts and their transactions' statements). With
// STATEMENTS, every batch received is written there, one a line ending in
// ";" and CR LF, as a script for the strict checker.
#include "TdsTestServer.h"

#include <QFile>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tabvault-tds-double PORTFILE [STATEMENTS]\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);   // before any thread starts: only sigwait gets them

    QFile statements;
    std::mutex writing;
    if (argc == 3) {
        statements.setFileName(QString::fromLocal8Bit(argv[2]));
        if (!statements.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 2;
        }
    }
    TdsTestServer server(false);
    if (server.port() == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    if (statements.isOpen()) {
        // Each statement passes the refusal rule as it arrives; this one refuses none and saves each.
        server.setRefusal([&](const QString &statement) -> std::optional<QString> {
            std::lock_guard lock(writing);
            QByteArray line = statement.toUtf8();
            if (!line.endsWith(';'))
                line += ';';
            statements.write(line + "\r\n");
            return std::nullopt;
        });
    }
    QFile portFile(QString::fromLocal8Bit(argv[1]));
    if (!portFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || portFile.write(QByteArray::number(server.port()) + '\n') < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    portFile.close();

    int signal = 0;
    sigwait(&stop, &signal);
    std::printf("requests %lld\nbatches %lld\nrow batches %lld\n", static_cast<long long>(server.requests()),
                static_cast<long long>(server.batches()), static_cast<long long>(server.rowBatches()));
    std::fflush(stdout);
    std::lock_guard lock(writing);
    statements.close();
    std::_Exit(0);   // clients still connected are not waited for
}
