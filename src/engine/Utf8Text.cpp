#include "engine/Utf8Text.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
            const __m128i high = _mm_and_si128(units, _mm_set1_epi16(short(0xFF80)));
            const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(units, units));
            if (ascii == 0xFFFF) {
                to += block;
                from += block;
                continue;
            }
            const int leading = std::countr_zero(~ascii) / 2;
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
