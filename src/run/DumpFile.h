// The run's dump file: the SQL script that the run writes statement by
// statement. Three promises rest on it:
//
// - The source is never the dump file, whatever path leads to it (the same
//   name, a symbolic or a hard link): files are compared by device and
//   inode before anything is opened for writing.
// - Only one run writes a script at a time: the run holds an advisory lock
//   (flock) on the file it writes from open() to finish(); a second run
//   fails at once instead of mixing its statements into the first one's. A
//   lock is only taken on the file that the name still leads to once it is
//   held, never on a script another run has just renamed into place.
// - A script under its own name is always whole: the run writes to
//   "<name>.partial" beside it and renames that over the name only when the
//   run is finished and every statement was written. A failed or cancelled
//   run leaves "<name>.partial", whose name says what it is, and leaves an
//   earlier file of the name as it was.
//
// A target that is not a regular file (a device such as /dev/stdout, a
// pipe) is written in place: there is nothing to rename there.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

class DumpFile
{
public:
    DumpFile() = default;
    ~DumpFile();
    DumpFile(const DumpFile &) = delete;
    DumpFile &operator=(const DumpFile &) = delete;

    // Opens the script for writing; sourcePath names the file that must not
    // be touched (empty for none). Returns why it could not, or nothing.
    QString open(const QString &path, const QString &sourcePath);
    bool isOpen() const { return m_fd >= 0; }

    // Buffers one line; the first failure is kept and nothing is written after it.
    void write(const QByteArray &line);
    // The same for text, encoded as UTF-8 straight into the buffer (exactly
    // as QString::toUtf8 encodes it) and followed by tail: a row's statement
    // needs no encoded copy of its own on its way to the file.
    void write(QStringView text, QByteArrayView tail);
    // The same for a statement already in UTF-8.
    void write(QByteArrayView utf8, QByteArrayView tail);
    // Pushes the buffer to the file, so a full disk shows at the table it
    // happened in.
    void flush();
    // The system's text for the first failed write, empty while none failed.
    const QString &writeError() const { return m_writeError; }

    // Closes the script. When whole is true and every write went through,
    // the partial file takes the script's name; otherwise it stays under
    // partialPath(). A failure to close or rename becomes writeError().
    // Returns true when the script stands whole under its name.
    bool finish(bool whole);

    // Where the statements go while the run writes them.
    const QString &writingPath() const { return m_writingPath; }
    // Whether the script is written beside its name and renamed at the end.
    bool writesBeside() const { return m_writingPath != m_path; }

    static QString partialPathOf(const QString &path);

    // Runs in open() between opening the file and locking it, where another
    // run may act: for a test to do there what such a run can do.
    void setOpenedHook(std::function<void()> hook) { m_openedHook = std::move(hook); }

private:
    void fail(int error);

    QString m_path;
    QString m_writingPath;
    int m_fd = -1;
    QByteArray m_buffer;
    QString m_writeError;
    std::function<void()> m_openedHook;
};
