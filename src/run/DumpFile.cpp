#include "run/DumpFile.h"

#include <QFile>

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // Opened without emptying: the file may be another run's, which the lock tells.
    const int fd = ::open(writing.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemText(errno);
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    // A device or pipe is shared by nature (/dev/null, a terminal); only a
    // script file is the run's own.
    if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return QStringLiteral("another run is writing it (its file '%1' is locked)").arg(m_writingPath);
        return systemText(error);
    }
    if (regular && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return systemText(error);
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
    // Room for the worst case, three bytes a UTF-16 unit, cut to what was
    // written. A lone surrogate becomes '?', as QString::toUtf8 has it (the
    // library's encoder would write U+FFFD instead).
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + 3 * text.size() + tail.size());
    auto *const begin = reinterpret_cast<uchar *>(m_buffer.data());
    uchar *out = begin + start;
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    constexpr qsizetype block = 8;
    while (from != end) {
        const char16_t *stop = end;
#if defined(__SSE2__)
        // Statements are mostly ASCII: eight units at a time where they are,
        // else the ASCII units before the first other one at once, and that
        // one on its own.
        if (end - from >= block) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            const __m128i high = _mm_and_si128(units, _mm_set1_epi16(short(0xFF80)));
            const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
            if (ascii == 0xFFFF) {
                out += block;
                from += block;
                continue;
            }
            const int leading = std::countr_zero(~ascii) / 2;
            out += leading;
            from += leading;
            stop = from + 1;
        }
#endif
        while (from < stop) {
            const char16_t c = *from++;
            if (c < 0x80) {
                *out++ = uchar(c);
            } else if (c < 0x800) {
                *out++ = uchar(0xC0 | (c >> 6));
                *out++ = uchar(0x80 | (c & 0x3F));
            } else if ((c & 0xF800) != 0xD800) {
                *out++ = uchar(0xE0 | (c >> 12));
                *out++ = uchar(0x80 | ((c >> 6) & 0x3F));
                *out++ = uchar(0x80 | (c & 0x3F));
            } else if (c < 0xDC00 && from != end && (*from & 0xFC00) == 0xDC00) {
                const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*from++) - 0xDC00);
                *out++ = uchar(0xF0 | (u >> 18));
                *out++ = uchar(0x80 | ((u >> 12) & 0x3F));
                *out++ = uchar(0x80 | ((u >> 6) & 0x3F));
                *out++ = uchar(0x80 | (u & 0x3F));
            } else {
                *out++ = '?';
            }
        }
    }
    std::memcpy(out, tail.data(), size_t(tail.size()));
    out += tail.size();
    m_buffer.truncate(out - reinterpret_cast<uchar *>(m_buffer.data()));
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
