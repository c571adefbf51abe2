// A table's usage map: the pages that hold its rows. libmdb's table scan
// walks it to find each next data page and trusts every number in it; this
// reads it the same way first, so that the provider knows what the scan will
// meet before it runs.
//
// Kind 0 keeps a first page number and a bitmap of the pages from it on.
// Kind 1 lists map pages of their own (page type 0x05), the n-th a bitmap of
// (page size - 4) * 8 pages from n times that many on. libmdb reads any
// other kind as "read every page of the file in turn", which is safe.
//
// The scan visits the pages the map marks in ascending order, never page 0,
// skips a page that is not one of the table's data pages, and ends at the
// first page it cannot read: a marked page past the end of the file ends it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class JetUsageMap
{
public:
    enum class Kind { Bitmap, MapPages, Unknown };
    // One whole page of the file, or an empty array when it cannot be read.
    using PageReader = std::function<QByteArray(quint32 page)>;

    struct Place
    {
        int pageSize = 0;
        qint64 pageCount = 0;         // whole pages in the file
        quint32 definitionPage = 0;   // the table's own definition page
        quint32 mapPage = 0;          // the page the map itself is kept on
        int rowCountOffset = 0;       // where a data page keeps its row count
    };

    JetUsageMap(const uchar *map, qsizetype size, const Place &place, const PageReader &readPage);

    // Why libmdb cannot walk the map without crashing or ending the
    // process; empty when it can.
    const QString &unwalkable() const { return m_unwalkable; }
    Kind kind() const { return m_kind; }
    // The pages in the file that the scan visits, in its order, up to the
    // first marked page past the end of the file.
    const QList<quint32> &pages() const { return m_pages; }
    // The marked pages past the end of the file.
    qint64 pagesBeyondEnd() const { return m_pagesBeyondEnd; }

    // What the map and the pages it marks show wrong, each a phrase that
    // follows "its ...": pages past the end of the file, a map that points
    // to itself or to a page that is no map page, marked pages that are not
    // the table's data pages, data pages with rows that lie outside them.
    // Reads each marked page.
    QStringList damage(const PageReader &readPage) const;

private:
    void addPage(qint64 page);
    bool hasMisplacedRow(const uchar *page) const;

    Place m_place;
    Kind m_kind = Kind::Unknown;
    QString m_unwalkable;
    QList<quint32> m_pages;
    qint64 m_pagesBeyondEnd = 0;
    QList<quint32> m_foreignMapPages;   // kind 1 map pages that are not map pages
    bool m_pointsToItself = false;
};
