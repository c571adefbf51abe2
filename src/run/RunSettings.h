// The inputs of one conversion run, as the wizard's pages or the command
// line's options give them. The names follow the wizard's controls.
#pragma once

#include <QList>
#include <QString>

struct RunTableEntry
{
    QString name;          // the entry text of LstTables: a source table name
    bool checked = false;  // Selected(i)
    qint64 rows = -1;      // the catalogue's row count; -1 when not known
};

struct RunSettings
{
    qint16 scenario = 0;            // 0 convert directly to the server, 1 dump file only, 2 both
    QList<RunTableEntry> tables;    // LstTables, in list order
    qint16 ChkNoData = 0;           // "Copy Only Structure": 0 unchecked, 1 checked
    qint16 ChkDropTables = 1;       // "Drop Table(s)": 0 unchecked, 1 checked
    qint16 ChkDesign = 1;           // "Convert the design": 0 unchecked, 1 checked
    qint16 ChkKeepCase = 0;         // "Keep the names' case": 0 unchecked (lower case), 1 checked
    QString TxtSourceDB;            // the source file name
    QString TxtDestDumpFile;        // the dump file path (scenarios 1 and 2)
    QString databaseName;           // TxtMySQLInfo(4): the destination database (scenarios 0 and 2)
    // Read each loaded table back from the server and compare it with its source.
    bool verify = false;
    // Where the rows the server refuses are kept. Created when the first
    // row is refused, or at the start when rejectsFileNamed (the user named
    // it, and finds it emptied when nothing was refused). Empty: nowhere.
    QString rejectsFile;
    bool rejectsFileNamed = false;
    // A database that cannot be created or selected stops the run before
    // its first table (the command line); otherwise the run goes on, each
    // table naming that cause (the wizard).
    bool stopWithoutDatabase = false;
};
