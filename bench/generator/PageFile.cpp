// Page-addressed output with pwrite; a page number is an offset in PageSize units.
#include "PageFile.h"

#include "Jet4Format.h"

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {
// Keeps one written/unwritten flag per page, and a page's number is its index in that list.
// allocate() appends a flag, write() refuses numbers that were not handed out and sets the flag
// once the whole page is on disk, and close() refuses to finish while a flag is still unset.
std::runtime_error ioError(const QString &what, const QString &path)
{
    return std::runtime_error((what + " " + path + ": " + QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}
} // namespace

PageFile::PageFile(const QString &path)
    : m_path(path)
{
    m_fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (m_fd < 0)
        throw ioError("cannot create", path);
}

PageFile::~PageFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::uint32_t PageFile::allocate()
{
    m_written.push_back(false);
    return std::uint32_t(m_written.size() - 1);
}

void PageFile::write(std::uint32_t page, const std::uint8_t *data)
{
    if (page >= m_written.size())
        throw std::logic_error("page written before it was allocated");
    const off_t at = off_t(page) * Jet4::PageSize;
    std::size_t done = 0;
    // pwrite may take fewer bytes than asked, so the loop resumes after those already done; a call
    // interrupted by a signal is simply repeated.
    while (done < std::size_t(Jet4::PageSize)) {
        const ssize_t n = ::pwrite(m_fd, data + done, Jet4::PageSize - done, at + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ioError("cannot write", m_path);
        }
        done += std::size_t(n);
    }
    m_written[page] = true;
}

void PageFile::close()
{
    for (std::size_t i = 0; i < m_written.size(); ++i)
        if (!m_written[i])
            throw std::logic_error("page " + std::to_string(i) + " was allocated but never written");
    if (::close(m_fd) != 0) {
        // Cleared on failure too, so that the destructor does not close the descriptor again.
        m_fd = -1;
        throw ioError("cannot close", m_path);
    }
    m_fd = -1;
}
