// UTF-8 of UTF-16 text, appended to bytes being built. A lone surrogate
// becomes '?', as QString::toUtf8 has it, so text written here and text
// encoded by Qt are the same bytes.
#pragma once

#include <QByteArray>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utf8Text {

#if defined(__SSE2__)
// Of eight UTF-16 units, the mask of those beyond ASCII, two bits a unit as
// _mm_movemask_epi8 gives them.
inline unsigned nonAscii(__m128i units)
{
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(short(0xFF80)));
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128()))) & 0xFFFF;
}
// Writes eight units as a byte each, their UTF-8 where they are ASCII.
inline void putEight(char *to, __m128i units)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(units, units));
}
#endif

void append(QByteArray &out, QStringView text);
// Writes the UTF-8 of text to to, which has room for three bytes a unit;
// returns where the bytes end.
char *put(char *to, QStringView text);

// Writes the UTF-8 of the units at from (one unit, or a surrogate pair) to
// to; returns where the bytes end and moves from past what it read. At most
// four bytes are written.
inline char *putCharacter(char *to, const char16_t *&from, const char16_t *end)
{
    auto *out = reinterpret_cast<uchar *>(to);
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
    return reinterpret_cast<char *>(out);
}

} // namespace Utf8Text
