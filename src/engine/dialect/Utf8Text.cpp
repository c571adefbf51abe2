#include "engine/dialect/Utf8Text.h"

#include <bit>

void Utf8Text::append(QByteArray &out, QStringView text)
{
    // Room for the worst case, three bytes a UTF-16 unit, cut to what was
    // written.
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size());
    char *const begin = out.data();
    out.truncate(put(begin + start, text) - begin);
}

char *Utf8Text::put(char *to, QStringView text)
{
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
            const unsigned other = nonAscii(units);
            putEight(to, units);
            if (other == 0) {
                to += block;
                from += block;
                continue;
            }
            const int leading = std::countr_zero(other) / 2;
            to += leading;
            from += leading;
            stop = from + 1;
        }
#endif
        while (from < stop)
            to = putCharacter(to, from, end);
    }
    return to;
}
