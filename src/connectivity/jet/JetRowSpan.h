// Where a row lies on a data or long-value page of a Jet file. A page keeps
// a table of row offsets after its row count; rows fill the page from its
// end, so a row runs from its own offset up to where the row before it
// begins. The low 13 bits of an offset are the offset; the bits above flag
// deleted and overflow rows. Callers check the span against what they know
// of the page: libmdb finds rows the same way and checks nothing.
#pragma once

#include <QtEndian>

struct JetRowSpan
{
    int start = 0;
    int end = 0;

    static JetRowSpan of(const uchar *page, int rowCountOffset, int row, int pageSize)
    {
        constexpr quint32 offsetMask = 0x1FFF;
        JetRowSpan span;
        span.start = int(qFromLittleEndian<quint16>(page + rowCountOffset + 2 + 2 * row) & offsetMask);
        span.end = row == 0 ? pageSize
                            : int(qFromLittleEndian<quint16>(page + rowCountOffset + 2 * row) & offsetMask);
        return span;
    }
};
