// The check of catalogue property blocks against blocks built here: a sound
// block in both signatures passes, and each length that would make libmdb
// loop or read past the block is refused with words that say which.
#include "connectivity/jet/JetPropertyBlock.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Low byte first whatever the host's byte order: 0x0080 becomes the bytes 80 00.
QByteArray u16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

QByteArray u32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// The length counts its own four bytes and the two of the type, so the 19 bytes of names() give
// 25. A length of 0 or more is written as given while the data stays whole, which is how the tests
// forge a bad chunk; a negative one asks for the true length.
QByteArray chunk(quint16 type, const QByteArray &data, qint64 length = -1)
{
    return u32(quint32(length < 0 ? data.size() + 6 : length)) + u16(type) + data;
}

// Records refer to these names by position: 0 is Caption and 1 is Required. Any other number names
// no property.
QByteArray names()
{
    return u16(7) + QByteArray("Caption") + u16(8) + QByteArray("Required");
}

// The eight bytes before the value count towards the length, so "Total" gives 13. A forged length
// replaces only this outer one; the value's own length stays true.
QByteArray record(quint16 name, char type, const QByteArray &value, qint64 length = -1)
{
    return u16(quint16(length < 0 ? value.size() + 8 : length)) + QByteArray(1, '\0') + QByteArray(1, type)
            + u16(name) + u16(quint16(value.size())) + value;
}

QByteArray values(const QByteArray &records)
{
    const QByteArray object("Amount");
    // The first two bytes only hold the place of the length, so that header.size() includes them:
    // 6 bytes of lengths and 6 of "Amount" make 12. The next line drops them and writes the sum
    // with the records instead.
    const QByteArray header = u16(0) + u16(0) + u16(quint16(object.size())) + object;
    return u16(quint16(header.size() + records.size())) + header.mid(2) + records;
}

QByteArray block(const char *signature, const QByteArray &chunks)
{
    // The size is given because the signatures hold a zero byte, at which a plain conversion from
    // a C string would stop.
    return QByteArray(signature, 4) + chunks;
}

const QByteArray soundRecords = record(0, 10, QByteArray("Total")) + record(1, 1, QByteArray(1, '\1'));

TEST(JetPropertyBlock, acceptsASoundBlockOfEitherSignatureAndIgnoresOthers)
{
    for (const char *signature : {"KKD\0", "MR2\0"}) {
        const QByteArray sound = block(signature, chunk(0x80, names()) + chunk(0, values(soundRecords)));
        EXPECT_EQ(JetPropertyBlock::problem(sound), QString()) << signature;
    }
    EXPECT_EQ(JetPropertyBlock::problem(QByteArray()), QString());
    // This chunk length of 0 would be refused under a known signature; under a foreign one the
    // block is not examined.
    EXPECT_EQ(JetPropertyBlock::problem(block("XYZ\0", u32(0) + u16(0x80))), QString());
    // Values before any names are skipped by libmdb, whatever they hold.
    EXPECT_EQ(JetPropertyBlock::problem(block("MR2\0", chunk(0, values(record(0, 10, "x", 0))))), QString());
}

TEST(JetPropertyBlock, refusesChunkLengthsThatLoopOrRunPastTheBlock)
{
    // Each bad chunk follows this sound one, so the check has to step over the first by its length
    // to reach the second.
    const QByteArray good = chunk(0x80, names());
    struct Case { const char *name; QByteArray chunks; const char *expected; };
    // Lengths 0 and 5 fall short of the six-byte header, 4000 exceeds the bytes present, and the
    // last case ends after four bytes of a header. Each expected text is a fragment of the
    // message, so the rest of the wording may change.
    const Case cases[] = {
            {"zero length", good + u32(0) + u16(0) + QByteArray(10, 'x'), "less than its own header"},
            {"shorter than its header", good + u32(5) + u16(0x80) + QByteArray(10, 'x'), "less than its own header"},
            {"past the end", good + chunk(0, values(soundRecords), 4000), "runs past the end"},
            {"header cut off", good + u32(40), "cut off"},
    };
    for (const Case &c : cases) {
        const QString problem = JetPropertyBlock::problem(block("KKD\0", c.chunks));
        EXPECT_TRUE(problem.contains(QLatin1String(c.expected))) << c.name << ": " << problem.toStdString();
    }
}

TEST(JetPropertyBlock, refusesInnerLengthsThatLoopOrRunPastTheirChunk)
{
    struct Case { const char *name; QByteArray namesData; QByteArray records; const char *expected; };
    // The chunk lengths are true here and only something inside is wrong. Record lengths 0 and 7
    // fall short of the eight-byte header, 200 runs over, and the cut-off header has four bytes.
    // The last two cases spoil the names chunk and leave the records sound.
    const Case cases[] = {
            {"record of length 0", names(), record(0, 10, "Total", 0) + soundRecords, "less than its own header"},
            {"record shorter than its header", names(), record(0, 10, "Total", 7), "less than its own header"},
            {"record past its chunk", names(), record(0, 10, "Total", 200), "runs past its end"},
            {"record header cut off", names(), soundRecords + u16(8) + u16(0), "cut off"},
            {"value shorter than its type", names(), record(0, 7, "abc"), "shorter than its type"},
            {"name past its chunk", u16(7) + QByteArray("Caption") + u16(300) + QByteArray("Req"), soundRecords,
             "runs past its end"},
            {"name length cut off", names() + QByteArray(1, '\x05'), soundRecords, "cut off"},
    };
    for (const Case &c : cases) {
        // The values go into a chunk of type 1, where the other tests use type 0; both must be
        // checked.
        const QByteArray chunks = chunk(0x80, c.namesData) + chunk(1, values(c.records));
        const QString problem = JetPropertyBlock::problem(block("MR2\0", chunks));
        EXPECT_TRUE(problem.contains(QLatin1String(c.expected))) << c.name << ": " << problem.toStdString();
    }
    // A record that names no property ends libmdb's reading of its chunk, so
    // what follows it cannot make libmdb loop.
    const QByteArray unnamed = record(9, 10, "x") + record(0, 10, "Total", 0);
    // Record 9 names nothing, as only 0 and 1 exist. The zero-length record behind it would be
    // refused if the check read on.
    EXPECT_EQ(JetPropertyBlock::problem(block("MR2\0", chunk(0x80, names()) + chunk(0, values(unnamed)))), QString());
}

} // namespace
