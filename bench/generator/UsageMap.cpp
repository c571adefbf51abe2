// Encoding usage maps: inline (type 0) or by reference to bitmap pages (type 1).
#include "UsageMap.h"

#include "Jet4Format.h"
#include "PageBytes.h"
#include "PageFile.h"

#include <algorithm>
#include <array>

using namespace Jet4;

std::string UsageMap::encode(PageFile &file) const
{
    // An empty map still names a first page and carries a little bitmap, as
    // Access writes them.
    const std::uint32_t first = m_pages.empty() ? 0 : *std::min_element(m_pages.begin(), m_pages.end());
    const std::uint32_t last = m_pages.empty() ? 0 : *std::max_element(m_pages.begin(), m_pages.end());
    const std::uint32_t inlineBytes = std::max<std::uint32_t>(64, (last - first) / 8 + 1);

    if (inlineBytes <= std::uint32_t(MaxInlineBitmapBytes)) {
        std::string row(5 + inlineBytes, '\0');
        auto *p = reinterpret_cast<std::uint8_t *>(row.data());
        p[0] = UsageMapInline;
        PageBytes::putU32(p + 1, first);
        for (std::uint32_t page : m_pages)
            p[5 + (page - first) / 8] |= std::uint8_t(1u << ((page - first) % 8));
        return row;
    }

    const std::uint32_t mapPages = last / UsageMapPageBits + 1;
    std::string row(1 + 4 * mapPages, '\0');
    auto *r = reinterpret_cast<std::uint8_t *>(row.data());
    r[0] = UsageMapReference;
    for (std::uint32_t m = 0; m < mapPages; ++m) {
        const std::uint32_t from = m * UsageMapPageBits, to = from + UsageMapPageBits;
        std::array<std::uint8_t, PageSize> bitmap{};
        bool any = false;
        for (std::uint32_t page : m_pages) {
            if (page < from || page >= to)
                continue;
            bitmap[UsageMapPageHeaderSize + (page - from) / 8] |= std::uint8_t(1u << ((page - from) % 8));
            any = true;
        }
        if (!any)
            continue;   // a zero entry: no page of this stretch belongs to the map
        bitmap[0] = PageUsageMap;
        bitmap[1] = PageMarker;
        const std::uint32_t at = file.allocate();
        file.write(at, bitmap.data());
        PageBytes::putU32(r + 1 + 4 * m, at);
    }
    return row;
}
