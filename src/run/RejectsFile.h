// The file of the rows the server refused: for each one a comment line with
// its table and the server's reason, then the insert statement that loads
// it, as the dump file writes statements (UTF-8, one line each, CR LF). Once
// the cause is removed, the file loads like a script. It is created when the
// first row is refused, unless the user named it (then at the start, so that
// an empty file says that nothing was refused).
#pragma once

#include "engine/rows/RefusedRows.h"

#include <QFile>
#include <QString>

class RejectsFile : public RefusedRows
{
public:
    // protectedPaths: files the rejects must never replace (the source, the dump).
    RejectsFile(QString path, QStringList protectedPaths);
    RejectsFile(const RejectsFile &) = delete;
    RejectsFile &operator=(const RejectsFile &) = delete;

    // Creates or empties the file now; false with error() set when it cannot.
    bool create();
    void rowRefused(const QString &tableName, const QString &rowStatement, const QString &reason) override;
    // Writes out what is buffered; false with error() set when that fails.
    bool flush();
    void close();

    const QString &path() const { return m_path; }
    bool created() const { return m_created; }
    qint64 rowsKept() const { return m_kept; }
    qint64 rowsLost() const { return m_lost; }
    // "Could not write the refused rows to '<path>': <reason>", or empty.
    const QString &error() const { return m_error; }

    // <script or source name>.rejected.sql: beside the dump file when there
    // is one, else in folder (the source's own when empty).
    static QString defaultPath(const QString &dumpFile, const QString &sourceFile, const QString &folder = QString());

private:
    void fail(const QString &reason);

    QString m_path;
    QStringList m_protected;
    QFile m_file;
    bool m_created = false;
    qint64 m_kept = 0;
    qint64 m_lost = 0;
    QString m_error;
};
