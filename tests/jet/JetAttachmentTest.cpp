// Attachments as Access stores them: as they are, or compressed with zlib
// behind the length they expand to. That length comes from the file, and a
// damaged one is refused before anything is allocated for it.
#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetComplexChildCursor.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// An attachment's stored bytes: kind, expanded length, then the content
// (compressed where kind is 1); the content is a 4-byte header length of 8
// and a 4-byte extension field before the file itself.
QByteArray storedAttachment(quint32 kind, const QByteArray &file, std::optional<quint32> claimedLength = {})
{
    QByteArray content(8, '\0');
    qToLittleEndian<quint32>(8, content.data());
    content += file;
    QByteArray body = content;
    if (kind == 1)
        body = qCompress(content).mid(4);   // qCompress puts the length first, big-endian
    QByteArray stored(8, '\0');
    qToLittleEndian<quint32>(kind, stored.data());
    qToLittleEndian<quint32>(claimedLength.value_or(quint32(content.size())), stored.data() + 4);
    return stored + body;
}

TEST(JetAttachment, isReadAsItIsAndCompressed)
{
    const QByteArray file = QByteArray("attached text ").repeated(100);
    EXPECT_EQ(JetComplexChildCursor::attachedFile(storedAttachment(0, file)), file);
    EXPECT_EQ(JetComplexChildCursor::attachedFile(storedAttachment(1, file)), file);
}

TEST(JetAttachment, anExpandedLengthThatCannotBeTrueIsRefusedWithTheReason)
{
    const QByteArray file = QByteArray("x").repeated(1000);
    const struct
    {
        quint32 claimed;
        const char *reason;
    } cases[] = {
            {0xFFFFFFFFu, "more than the 2 GB an Access database can hold"},
            {0x80000001u, "more than the 2 GB an Access database can hold"},
            {50'000'000u, "more than deflate expands to"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.claimed);
        try {
            JetComplexChildCursor::attachedFile(storedAttachment(1, file, c.claimed));
            ADD_FAILURE() << "read";
        } catch (const DbError &error) {
            EXPECT_NE(error.description().indexOf(QLatin1String(c.reason)), -1) << error.description().toStdString();
            EXPECT_NE(error.description().indexOf(QString::number(c.claimed)), -1);
        }
    }
    // A length that deflate can reach but the data does not give is no file.
    EXPECT_EQ(JetComplexChildCursor::attachedFile(storedAttachment(1, file, 10'000u)), std::nullopt);
}

} // namespace
