// The property data of a catalogue row (the LvProp column of MSysObjects):
// column and table properties such as captions, formats and default values.
// libmdb parses every block while it reads the catalogue and trusts every
// length in it; a length of 0 makes it loop forever and a length past the end
// makes it read outside the block. This class walks a block the way libmdb
// does and says whether libmdb can parse it safely, before libmdb sees it.
//
// A block begins with a 4-byte signature, "KKD\0" (Jet 3) or "MR2\0" (Jet 4
// and later), followed by chunks. A chunk has a 4-byte length (its header
// included) and a 2-byte type. A names chunk holds the property names, each a
// 2-byte length and the name. A values chunk holds a 2-byte length, two
// unused bytes, a 2-byte length of the object's name and the name, then
// records: a 2-byte length (its header included), a byte, the value's type, a
// 2-byte index into the names, a 2-byte value size and the value.
#pragma once

#include <QByteArray>
#include <QString>

class JetPropertyBlock
{
public:
    // Empty when libmdb can parse the block without looping or reading past
    // its end; otherwise what is wrong, in words for the user. A block
    // without a known signature is ignored by libmdb, and so is fine here.
    static QString problem(const QByteArray &block);

    static constexpr int signatureBytes = 4;
    static constexpr int chunkHeaderBytes = 6;       // length (4), type (2)
    static constexpr quint16 namesChunk = 0x80;
    static constexpr quint16 lastValuesChunk = 0x02; // types 0 to 2 hold values
    static constexpr int nameLengthBytes = 2;
    static constexpr int valuesHeaderBytes = 6;      // length (2), unused (2), name length (2)
    static constexpr int valuesNameLengthOffset = 4;
    static constexpr int recordHeaderBytes = 8;      // length (2), unused, type, name index (2), size (2)
    static constexpr int recordTypeOffset = 3;
    static constexpr int recordNameOffset = 4;
    static constexpr int recordSizeOffset = 6;
    // libmdb reads Currency and Decimal values of a record from its page
    // buffer, at the record's offset in the chunk, not from the chunk.
    static constexpr int pageBufferBytes = 4096;

private:
    static QString namesProblem(const uchar *names, qint64 size, int *count);
    static QString valuesProblem(const uchar *values, qint64 size, int nameCount);
};
