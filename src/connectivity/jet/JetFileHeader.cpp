#include "connectivity/jet/JetFileHeader.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/OpenSslCipher.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

constexpr int signatureOffset = 0x04;
constexpr int versionOffset = 0x14;
constexpr int encryptedStart = 0x18;
constexpr int encryptedLengthJet3 = 126;
constexpr int encryptedLengthJet4 = 128;
constexpr int codePageOffset = 0x3C;
constexpr int encodingKeyOffset = 0x3E;
constexpr int passwordOffset = 0x42;
constexpr int passwordBytesJet3 = 20;
constexpr int passwordBytesJet4 = 40;
constexpr int creationDateOffset = 0x72;

const char jetSignature[] = "Standard Jet DB";
const char aceSignature[] = "Standard ACE DB";

QString jet3Password(const uchar *bytes)
{
    int length = 0;
    while (length < passwordBytesJet3 && bytes[length] != 0)
        ++length;
    // Jet 3 keeps the password in the machine's 8-bit code page; Latin-1 is
    // exact for the code page 1252 that these files record.
    return QString::fromLatin1(reinterpret_cast<const char *>(bytes), length);
}

QString jet4Password(const uchar *header)
{
    double creationDate = 0;
    std::memcpy(&creationDate, header + creationDateOffset, sizeof creationDate);
    creationDate = qFromLittleEndian(creationDate);
    // The mask is the date's integer part as 32 bits; a damaged date gives
    // some mask, and so some (wrong) password, never undefined behaviour.
    qint32 day = 0;
    if (std::isfinite(creationDate) && std::fabs(creationDate) < 2147483647.0)
        day = qint32(creationDate);
    uchar mask[4];
    qToLittleEndian(day, mask);

    uchar bytes[passwordBytesJet4];
    bool allZero = true;
    for (int i = 0; i < passwordBytesJet4; ++i) {
        allZero = allZero && header[passwordOffset + i] == 0;
        bytes[i] = header[passwordOffset + i] ^ mask[i % 4];
    }
    if (allZero)
        return QString();
    QString text;
    for (int i = 0; i + 1 < passwordBytesJet4; i += 2) {
        const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

void JetFileHeader::rc4(const QByteArray &key, char *data, int length)
{
    try {
        OpenSslCipher(OpenSslCipher::Rc4, int(key.size())).decrypt(key, {}, data, length);
    } catch (const std::runtime_error &error) {
        throw DbError(QStringLiteral("An Access file's header cannot be decrypted: %1.")
                              .arg(QString::fromLocal8Bit(error.what())));
    }
}

void JetFileHeader::decryptHeader(QByteArray &firstBytes, int version)
{
    static const QByteArray headerKey("\xC7\xDA\x39\x6B", 4);
    const int length = version == Jet3 ? encryptedLengthJet3 : encryptedLengthJet4;
    if (firstBytes.size() >= encryptedStart + length)
        rc4(headerKey, firstBytes.data() + encryptedStart, length);
}

std::optional<JetFileHeader> JetFileHeader::parse(const QByteArray &firstBytes, QString *whyNot)
{
    auto fail = [whyNot](const QString &text) -> std::optional<JetFileHeader> {
        if (whyNot)
            *whyNot = text;
        return std::nullopt;
    };
    if (firstBytes.size() < minimumBytes)
        return fail(QStringLiteral("the file is too short to be an Access database"));
    const char *raw = firstBytes.constData();
    const bool jet = std::memcmp(raw + signatureOffset, jetSignature, sizeof jetSignature) == 0;
    const bool ace = std::memcmp(raw + signatureOffset, aceSignature, sizeof aceSignature) == 0;
    if (raw[0] != 0 || raw[1] != 1 || raw[2] != 0 || raw[3] != 0 || (!jet && !ace))
        return fail(QStringLiteral("the file is not an Access database"));

    const int version = uchar(raw[versionOffset]);
    if ((jet && version > Jet4) || (ace && (version < Ace12 || version > Ace16)))
        return fail(QStringLiteral("the file has an unknown Access format (version %1)").arg(version));

    JetFileHeader header;
    header.m_version = version;
    QByteArray plain = firstBytes.left(header.pageSize());
    if (plain.size() < header.pageSize())
        return fail(QStringLiteral("the file is too short to be an Access database"));
    decryptHeader(plain, header.m_version);
    const auto *bytes = reinterpret_cast<const uchar *>(plain.constData());
    header.m_codePage = qFromLittleEndian<quint16>(bytes + codePageOffset);
    header.m_encodingKey = qFromLittleEndian<quint32>(bytes + encodingKeyOffset);
    header.m_password = header.isJet3() ? jet3Password(bytes + passwordOffset) : jet4Password(bytes);
    return header;
}

QString JetFileHeader::formatName() const
{
    switch (m_version) {
    case Jet3: return QStringLiteral("Jet 3 (Access 97)");
    case Jet4: return QStringLiteral("Jet 4 (Access 2000-2003)");
    default: return QStringLiteral("ACE (Access 2007 or later, version %1)").arg(m_version);
    }
}

bool JetFileHeader::acceptsPassword(const QString &password) const
{
    return m_password == password;
}
