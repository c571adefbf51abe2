/*
 * Translates the literals of a value list into one COPY line in a single pass, without decoding
 * them into values first. Runs of ordinary characters are copied whole, and only quotes,
 * backslashes and control characters that COPY treats specially break a run. Any form it does not
 * know undoes the partial line.
 */
#include "engine/rows/CopyRowText.h"

namespace {

// The escapes of an escape string that COPY reads to the same character.
bool isSharedEscape(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'r':
    case u'n':
    case u't':
    case u'b':
    case u'f':
    case u'v':
    case u'x':
        return true;
    default:
        return c >= u'0' && c <= u'7';
    }
}

} // namespace

bool CopyRowText::append(QString &out, QStringView valueList)
{
    const qsizetype start = out.size();
    // Cuts off what this row had added, so the rows already in out stay intact.
    const auto fail = [&] {
        out.truncate(start);
        return false;
    };
    const qsizetype n = valueList.size();
    qsizetype i = 0;
    while (true) {
        // Only an unquoted NULL gets here as Null; the quoted text 'NULL' starts with a quote and
        // stays text.
        if (valueList.sliced(i).startsWith(QLatin1String("NULL"))) {
            out += QLatin1String("\\N");
            i += 4;
        } else {
            const bool escapes = i < n && valueList[i] == u'E';
            if (escapes)
                ++i;
            if (i >= n || valueList[i] != u'\'')
                return fail();
            ++i;
            bool closed = false;
            qsizetype from = i;   // the start of the run copied as it stands
            while (i < n) {
                const QChar c = valueList[i];
                if (c == u'\'') {
                    out += valueList.sliced(from, i - from);
                    // A doubled quote is one quote of the value: 'a''b' becomes a'b. A single one
                    // closes the literal.
                    if (i + 1 < n && valueList[i + 1] == u'\'') {
                        out += QLatin1Char('\'');
                        i += 2;
                        from = i;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (c == u'\\' && escapes) {
                    if (i + 1 >= n || !isSharedEscape(valueList[i + 1]))
                        return fail();
                    i += 2;   // kept as it stands: COPY reads it the same
                    continue;
                }
                // Left raw, a tab would end the column and a line break the row. A backslash gets
                // here only from a plain literal, where it stands for itself, so it is doubled.
                if (c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r') {
                    out += valueList.sliced(from, i - from);
                    out += c == u'\\' ? QLatin1String("\\\\")
                            : c == u'\t' ? QLatin1String("\\t")
                            : c == u'\n' ? QLatin1String("\\n")
                                         : QLatin1String("\\r");
                    from = ++i;
                    continue;
                }
                ++i;
            }
            if (!closed)
                return fail();
        }
        if (i == n)
            break;
        // After a comma the loop expects another literal, so a trailing comma fails there.
        if (valueList[i] != u',')
            return fail();
        out += QLatin1Char('\t');
        ++i;
    }
    out += QLatin1Char('\n');
    return true;
}
