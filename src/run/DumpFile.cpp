#include "run/DumpFile.h"

#include "engine/dialect/Utf8Text.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that a write call costs nothing per statement.
constexpr qsizetype bufferBytes = 1 << 16;

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The same file, whatever names lead to it.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

DumpFile::~DumpFile()
{
    if (m_fd >= 0)
        finish(false);
}

QString DumpFile::partialPathOf(const QString &path)
{
    return path + QStringLiteral(".partial");
}

QString DumpFile::open(const QString &path, const QString &sourcePath)
{
    m_path = path;
    m_writeError.clear();
    m_buffer.clear();

    struct stat source {};
    const bool haveSource = !sourcePath.isEmpty() && ::stat(nativePath(sourcePath).constData(), &source) == 0;
    struct stat target {};
    const bool targetExists = ::stat(nativePath(path).constData(), &target) == 0;
    if (haveSource && targetExists && sameFile(source, target))
        return QStringLiteral("it is the source database");

    m_writingPath = targetExists && !S_ISREG(target.st_mode) ? path : partialPathOf(path);
    const QByteArray writing = nativePath(m_writingPath);
    if (m_writingPath != path) {
        struct stat partial {};
        if (haveSource && ::stat(writing.constData(), &partial) == 0 && sameFile(source, partial))
            return QStringLiteral("'%1' is the source database").arg(m_writingPath);
    }

    // Opened without emptying: the file may be another run's, which the lock
    // tells. Between the open and the lock another run may have finished and
    // renamed the file it had under this name into place as its script: the
    // lock is then on that script, which must not be touched. So the name
    // must still lead to the locked file, else it is opened afresh.
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        fd = ::open(writing.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return systemText(errno);
        if (m_openedHook)
            m_openedHook();
        struct stat opened {};
        const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
        // A device or pipe is shared by nature (/dev/null, a terminal); only a
        // script file is the run's own.
        if (!regular)
            break;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return QStringLiteral("another run is writing it (its file '%1' is locked)").arg(m_writingPath);
            return systemText(error);
        }
        struct stat named {};
        if (::stat(writing.constData(), &named) == 0 && sameFile(named, opened)) {
            if (::ftruncate(fd, 0) != 0) {
                const int error = errno;
                ::close(fd);
                return systemText(error);
            }
            break;
        }
        ::close(fd);
        if (attempt >= 100)
            return QStringLiteral("other runs keep replacing '%1'").arg(m_writingPath);
    }
    m_fd = fd;
    m_buffer.reserve(bufferBytes);
    return QString();
}

void DumpFile::fail(int error)
{
    if (m_writeError.isEmpty())
        m_writeError = systemText(error);
}

void DumpFile::write(const QByteArray &line)
{
    if (m_fd < 0 || !m_writeError.isEmpty())
        return;
    m_buffer += line;
    if (m_buffer.size() >= bufferBytes)
        flush();
}

void DumpFile::write(QStringView text, QByteArrayView tail)
{
    if (m_fd < 0 || !m_writeError.isEmpty())
        return;
    Utf8Text::append(m_buffer, text);
    m_buffer += tail;
    if (m_buffer.size() >= bufferBytes)
        flush();
}

void DumpFile::write(QByteArrayView utf8, QByteArrayView tail)
{
    if (m_fd < 0 || !m_writeError.isEmpty())
        return;
    // Copied in place: the array's general append costs more than a row's bytes.
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + utf8.size() + tail.size());
    char *to = m_buffer.data() + start;
    std::memcpy(to, utf8.data(), size_t(utf8.size()));
    std::memcpy(to + utf8.size(), tail.data(), size_t(tail.size()));
    if (m_buffer.size() >= bufferBytes)
        flush();
}

void DumpFile::flush()
{
    if (m_fd < 0 || !m_writeError.isEmpty()) {
        m_buffer.clear();
        return;
    }
    const char *data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            break;
        }
        data += written;
        left -= written;
    }
    m_buffer.clear();
}

bool DumpFile::finish(bool whole)
{
    if (m_fd < 0)
        return false;
    flush();
    // A regular file must be on the disk before it takes the script's name,
    // or a crash could leave a whole-looking name over missing data.
    if (m_writeError.isEmpty() && writesBeside() && ::fsync(m_fd) != 0)
        fail(errno);
    const bool complete = whole && m_writeError.isEmpty();
    bool renamed = !writesBeside();
    if (complete && writesBeside()) {
        // Renamed while the lock is still held, so no second run can slip in
        // between the last write and the name.
        renamed = ::rename(nativePath(m_writingPath).constData(), nativePath(m_path).constData()) == 0;
        if (!renamed)
            fail(errno);
    }
    if (::close(m_fd) != 0 && m_writeError.isEmpty())
        fail(errno);
    m_fd = -1;
    return complete && renamed && m_writeError.isEmpty();
}
