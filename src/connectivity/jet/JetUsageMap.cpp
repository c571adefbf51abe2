#include "connectivity/jet/JetUsageMap.h"

#include "connectivity/jet/JetRowSpan.h"

#include <QtEndian>
#include <limits>

namespace {

// Facts of the page format that libmdb does not name.
constexpr uchar dataPage = 0x01;
constexpr uchar mapPage = 0x05;
constexpr int ownerOffset = 4;          // a data page's table, by its definition page
constexpr int bitmapHeader = 5;         // kind 0: the kind byte and the first page
constexpr int mapPageHeader = 4;        // kind 1: what precedes a map page's bitmap
constexpr quint16 deletedRow = 0x4000;  // a flag of a row's offset
// So many pages are named one by one in a description; the rest are counted.
constexpr qsizetype namedPages = 5;

QString pageList(const QList<quint32> &pages)
{
    QStringList names;
    for (qsizetype i = 0; i < pages.size() && i < namedPages; ++i)
        names.append(QString::number(pages[i]));
    QString list = names.join(QStringLiteral(", "));
    if (pages.size() > namedPages)
        list += QStringLiteral(" and %1 more").arg(pages.size() - namedPages);
    return list;
}

// "page 29, which is not a data page" or "pages 29, 30, which are not data pages".
QString whichAreNot(const QList<quint32> &pages, const QString &kind)
{
    return pages.size() == 1 ? QStringLiteral("page %1, which is not a %2").arg(pages.front()).arg(kind)
                             : QStringLiteral("pages %1, which are not %2s").arg(pageList(pages), kind);
}

} // namespace

JetUsageMap::JetUsageMap(const uchar *map, qsizetype size, const Place &place, const PageReader &readPage)
    : m_place(place)
{
    const QString unreadable = QStringLiteral("has a page map that cannot be read");
    if (!map || size < 1) {
        m_unwalkable = unreadable;
        return;
    }
    if (map[0] == 0) {
        m_kind = Kind::Bitmap;
        if (size < bitmapHeader) {
            m_unwalkable = unreadable;
            return;
        }
        const qint64 first = qFromLittleEndian<quint32>(map + 1);
        const qint64 bits = qint64(size - bitmapHeader) * 8;
        // libmdb counts pages in 32 bits: past that a page number wraps
        // around to one the scan has seen, and it would never end.
        if (first + bits > qint64(std::numeric_limits<quint32>::max())) {
            m_unwalkable = unreadable;
            return;
        }
        for (qint64 bit = 0; bit < bits; ++bit) {
            if (map[bitmapHeader + bit / 8] & (1 << (bit % 8)))
                addPage(first + bit);
        }
        return;
    }
    if (map[0] != 1)
        return;   // read page by page, which is safe
    m_kind = Kind::MapPages;
    const qint64 bitsPerMapPage = qint64(place.pageSize - mapPageHeader) * 8;
    const qsizetype mapPages = (size - 1) / 4;
    // Each map page is read before any of its pages is looked for: one
    // outside the file would leave libmdb without a page to read.
    QList<QByteArray> bitmaps;
    for (qsizetype n = 0; n < mapPages; ++n) {
        const quint32 number = qFromLittleEndian<quint32>(map + 1 + 4 * n);
        if (number == 0) {
            bitmaps.append(QByteArray());
            continue;
        }
        if (qint64(number) >= place.pageCount) {
            m_unwalkable = unreadable;
            return;
        }
        const QByteArray bitmap = readPage(number);
        if (bitmap.size() != place.pageSize) {
            m_unwalkable = unreadable;
            return;
        }
        if (number == place.definitionPage || number == place.mapPage)
            m_pointsToItself = true;
        else if (uchar(bitmap[0]) != mapPage)
            m_foreignMapPages.append(number);
        bitmaps.append(bitmap);
    }
    for (qsizetype n = 0; n < bitmaps.size(); ++n) {
        const QByteArray &bitmap = bitmaps[n];
        if (bitmap.isEmpty())
            continue;
        const auto *bytes = reinterpret_cast<const uchar *>(bitmap.constData()) + mapPageHeader;
        for (qint64 bit = 0; bit < bitsPerMapPage; ++bit) {
            if (bytes[bit / 8] == 0) {
                bit |= 7;   // a byte of no page: on to the next one
                continue;
            }
            if (bytes[bit / 8] & (1 << (bit % 8)))
                addPage(n * bitsPerMapPage + bit);
        }
    }
}

void JetUsageMap::addPage(qint64 page)
{
    if (page == 0)
        return;   // the scan starts after page 0
    if (page >= m_place.pageCount) {
        ++m_pagesBeyondEnd;
        return;
    }
    // The scan ends at the first page it cannot read.
    if (m_pagesBeyondEnd == 0)
        m_pages.append(quint32(page));
}

QStringList JetUsageMap::damage(const PageReader &readPage) const
{
    QStringList found;
    if (!m_unwalkable.isEmpty()) {
        found.append(QStringLiteral("page map cannot be read"));
        return found;
    }
    if (m_kind == Kind::Unknown)
        found.append(QStringLiteral("usage map is of a kind this reader does not know"));
    if (m_pointsToItself)
        found.append(QStringLiteral("usage map points to itself"));
    if (!m_foreignMapPages.isEmpty())
        found.append(QStringLiteral("usage map points to %1").arg(whichAreNot(m_foreignMapPages, QStringLiteral("map page"))));
    if (m_pagesBeyondEnd > 0) {
        if (m_pages.isEmpty())
            found.append(QStringLiteral("data pages lie beyond the end of the file"));
        else
            found.append(QStringLiteral("usage map marks %1 of its pages beyond the end of the file")
                                 .arg(m_pagesBeyondEnd));
    }
    QList<quint32> notData;
    QList<quint32> foreign;
    QList<quint32> misplacedRows;
    for (const quint32 page : m_pages) {
        const QByteArray bytes = readPage(page);
        if (bytes.size() != m_place.pageSize || uchar(bytes[0]) != dataPage)
            notData.append(page);
        else if (qFromLittleEndian<quint32>(bytes.constData() + ownerOffset) != m_place.definitionPage)
            foreign.append(page);
        else if (hasMisplacedRow(reinterpret_cast<const uchar *>(bytes.constData())))
            misplacedRows.append(page);
    }
    if (!notData.isEmpty())
        found.append(QStringLiteral("usage map marks %1").arg(whichAreNot(notData, QStringLiteral("data page"))));
    if (foreign.size() == 1)
        found.append(QStringLiteral("data page %1 belongs to another table").arg(foreign.front()));
    else if (!foreign.isEmpty())
        found.append(QStringLiteral("data pages %1 belong to other tables").arg(pageList(foreign)));
    if (misplacedRows.size() == 1)
        found.append(QStringLiteral("data page %1 has rows that lie outside it").arg(misplacedRows.front()));
    else if (!misplacedRows.isEmpty())
        found.append(QStringLiteral("data pages %1 have rows that lie outside them").arg(pageList(misplacedRows)));
    return found;
}

// A live row whose offsets put it outside its page, or give it no bytes:
// the scan passes over it without a word.
bool JetUsageMap::hasMisplacedRow(const uchar *page) const
{
    const int size = m_place.pageSize;
    const int offset = m_place.rowCountOffset;
    const int rows = qFromLittleEndian<quint16>(page + offset);
    if (offset + 2 + 2 * rows > size)
        return true;
    for (int row = 0; row < rows; ++row) {
        if (qFromLittleEndian<quint16>(page + offset + 2 + 2 * row) & deletedRow)
            continue;
        const JetRowSpan span = JetRowSpan::of(page, offset, row, size);
        if (span.start < offset + 2 + 2 * rows || span.start >= span.end || span.end > size)
            return true;
    }
    return false;
}
