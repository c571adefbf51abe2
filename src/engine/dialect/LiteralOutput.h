// Where a statement's literals are written: its text (Utf16Output, into a
// QString, for whoever reads the statement) or its UTF-8 bytes (Utf8Output,
// into a QByteArray, for the script), so that each literal rule is written
// once, over either. The rules write ASCII of their own and the source's text;
// an output says how a character of that text is written, and how many units
// it may take at most.
#pragma once

#include "engine/dialect/Utf8Text.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class Utf16Output
{
public:
    using Unit = char16_t;
    // The most units one UTF-16 unit of text takes here.
    static constexpr int unitsPerTextUnit = 1;

    explicit Utf16Output(QString &text) : m_text(text) {}

    void append(QStringView text) { m_text += text; }
    void append(QLatin1String ascii) { appendAscii(ascii); }
    // ASCII text, between before and after where they are given, written
    // straight into the room: for the few characters of a number, a date or
    // NULL, the general appends cost more than the characters.
    void appendAscii(QLatin1String ascii, char before = 0, char after = 0)
    {
        Unit *to = room(ascii.size() + (before ? 1 : 0) + (after ? 1 : 0));
        if (before)
            *to++ = Unit(before);
        for (const char c : ascii)
            *to++ = Unit(uchar(c));
        if (after)
            *to++ = Unit(after);
        close(to);
    }
    void put(char c) { m_text += QLatin1Char(c); }

    // Room for units more at the end; close() cuts the text to where the
    // writing stopped.
    Unit *room(qsizetype units)
    {
        const qsizetype start = m_text.size();
        m_text.resize(start + units);
        return reinterpret_cast<Unit *>(m_text.data()) + start;
    }
    void close(const Unit *to) { m_text.resize(to - reinterpret_cast<const Unit *>(m_text.constData())); }

    // One character of text at from: moves from past it.
    static Unit *putText(Unit *to, const char16_t *&from, const char16_t *) { *to++ = *from++; return to; }
#if defined(__SSE2__)
    // Eight units of text where none needs putText(): the mask (two bits a
    // unit, as _mm_movemask_epi8 gives them) of those that do, none here.
    static unsigned notPlain(__m128i) { return 0; }
    static void putEight(Unit *to, __m128i units) { _mm_storeu_si128(reinterpret_cast<__m128i *>(to), units); }
#endif

private:
    QString &m_text;
};

class Utf8Output
{
public:
    using Unit = char;
    // Three bytes a unit; a surrogate pair's four bytes take less than its two units may.
    static constexpr int unitsPerTextUnit = 3;

    // Writes after what bytes holds. The bytes are its room while it
    // writes, grown by half again when short, so that a literal costs no
    // call of the array's own; finish() cuts them to what was written.
    explicit Utf8Output(QByteArray &bytes) : m_bytes(bytes), m_size(bytes.size())
    {
        if (m_bytes.size() < m_bytes.capacity())
            m_bytes.resize(m_bytes.capacity());
        m_data = m_bytes.data();
    }
    ~Utf8Output() { finish(); }
    Utf8Output(const Utf8Output &) = delete;
    Utf8Output &operator=(const Utf8Output &) = delete;

    void finish() { m_bytes.truncate(m_size); }

    void append(QStringView text) { close(Utf8Text::put(room(3 * text.size()), text)); }
    // Bytes as they are: ASCII, or UTF-8 already.
    void append(QLatin1String bytes) { appendAscii(bytes); }
    void appendAscii(QLatin1String ascii, char before = 0, char after = 0)
    {
        Unit *to = room(ascii.size() + 2);
        if (before)
            *to++ = before;
        // A loop rather than the library's copy: a call costs more than
        // these few bytes (measured).
        for (const char c : ascii)
            *to++ = c;
        if (after)
            *to++ = after;
        close(to);
    }
    void put(char c) { *room(1) = c; ++m_size; }

    Unit *room(qsizetype units)
    {
        if (m_size + units > m_bytes.size()) {
            m_bytes.resize(std::max(m_size + units, m_bytes.size() + m_bytes.size() / 2 + 64));
            m_data = m_bytes.data();
        }
        return m_data + m_size;
    }
    void close(const Unit *to) { m_size = to - m_data; }

    static Unit *putText(Unit *to, const char16_t *&from, const char16_t *end)
    {
        return Utf8Text::putCharacter(to, from, end);
    }
#if defined(__SSE2__)
    static unsigned notPlain(__m128i units) { return Utf8Text::nonAscii(units); }
    static void putEight(Unit *to, __m128i units) { Utf8Text::putEight(to, units); }
#endif

private:
    QByteArray &m_bytes;
    char *m_data;
    qsizetype m_size;
};
