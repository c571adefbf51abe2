// The output file seen as numbered pages. Pages are handed out in order and
// may be written in any order, so a writer can learn a page's number before it
// knows its content (a row that points at a long value, a table definition
// that is finished last). close() checks that every page handed out was written.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class PageFile
{
public:
    explicit PageFile(const QString &path);   // throws std::runtime_error
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    std::uint32_t allocate();
    void write(std::uint32_t page, const std::uint8_t *data);
    std::uint32_t pageCount() const { return std::uint32_t(m_written.size()); }
    void close();

private:
    int m_fd = -1;
    QString m_path;
    std::vector<bool> m_written;
};
