// The options of `tabvault convert`, read from its arguments, and its usage
// text. Reading checks everything that can be checked without opening a
// database, so that a mistyped option never starts a run.
#pragma once

#include "app/ServerUrl.h"
#include "engine/core/DestinationKind.h"

#include <QString>
#include <QStringList>
#include <optional>

struct ConvertOptions
{
    QString source;
    QString dumpFile;                       // empty: no dump file
    bool dumpFileIsDefault = false;         // named after the source, not by the user
    std::optional<ServerUrl> server;        // none: no server
    QStringList tables;                     // empty: every user table
    bool structureOnly = false;             // "Copy Only Structure"
    bool keepTables = false;                // "Drop Table(s)" unchecked
    int jobs = defaultJobs;                 // connections a MariaDB table's rows may use at once
    static constexpr int defaultJobs = 4;
    static constexpr int maxJobs = 64;
    int timeout = defaultTimeout;           // seconds a server may leave a statement unanswered
    static constexpr int defaultTimeout = 60;
    static constexpr int maxTimeout = 86400;
    bool noDesign = false;                  // "Convert the design" unchecked
    bool keepCase = false;                  // "Keep the names' case" checked
    DestinationKind dialect = DestinationKind::SqlServer;
    bool askPassword = false;
    bool verify = false;                    // read each table back and compare it with the source
    QString rejectsFile;                    // empty: the default name, when a row is refused
    QString reportFile;                     // empty: no JSON report
    quint16 sourceCodePage = 0;             // an Access 97 file's text code page; 0: its header's
    bool help = false;

    // The scenario of the run: 0 server only, 1 dump file only, 2 both.
    qint16 scenario() const;

    // The options, or nothing with error set to one line that says why.
    static std::optional<ConvertOptions> parse(const QStringList &args, QString *error);
    static QString usage();
};
