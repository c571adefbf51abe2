#include "connectivity/jet/AccessEncryptionInfo.h"

#include <QXmlStreamReader>
#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

namespace {

// The two parts of a CryptoAPI description after its version: flags and the
// length of the EncryptionHeader.
constexpr int cryptoApiFixedBytes = 12;
// The EncryptionHeader's eight 32-bit fields before the provider's name.
constexpr int encryptionHeaderFixedBytes = 32;
constexpr quint32 flagCryptoApi = 0x04;
constexpr quint32 flagExternal = 0x10;
constexpr quint32 flagAes = 0x20;
constexpr quint32 algorithmRc4 = 0x6801;
constexpr quint32 algorithmAes128 = 0x660E;
constexpr quint32 algorithmAes192 = 0x660F;
constexpr quint32 algorithmAes256 = 0x6610;
constexpr quint32 hashSha1 = 0x8004;
// The verifier is 16 bytes; its salt as well.
constexpr int verifierBytes = 16;
// The agile descriptor: version 4.4, then a reserved 0x40, then the XML.
constexpr int agileFixedBytes = 8;
constexpr int largestSpinCount = 10000000;

const QLatin1StringView encryptionNamespace("http://schemas.microsoft.com/office/2006/encryption");
const QLatin1StringView passwordNamespace("http://schemas.microsoft.com/office/2006/keyEncryptor/password");

quint32 uint32At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Base64 through libcrypto; nothing for text that is not base64.
std::optional<QByteArray> fromBase64(QStringView text)
{
    const QByteArray in = text.toLatin1();
    std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX *)> context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    if (!context)
        return std::nullopt;
    QByteArray out(in.size() / 4 * 3 + 3, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    int length = 0, last = 0;
    EVP_DecodeInit(context.get());
    if (EVP_DecodeUpdate(context.get(), bytes, &length, reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size()))
                < 0
        || EVP_DecodeFinal(context.get(), bytes + length, &last) < 0)
        return std::nullopt;
    out.truncate(length + last);
    return out;
}

class Failure
{
public:
    explicit Failure(QString *whyNot) : m_whyNot(whyNot) {}
    std::nullopt_t operator()(const QString &text) const
    {
        if (m_whyNot)
            *m_whyNot = text;
        return std::nullopt;
    }

private:
    QString *m_whyNot;
};

std::optional<AccessEncryptionInfo> parseCryptoApi(AccessEncryptionInfo info, const QByteArray &bytes, Failure fail)
{
    if (bytes.size() < cryptoApiFixedBytes)
        return fail(QStringLiteral("its CryptoAPI header is cut short"));
    info.flags = uint32At(bytes, 4);
    const quint32 headerSize = uint32At(bytes, 8);
    if (headerSize < encryptionHeaderFixedBytes || headerSize > quint32(bytes.size() - cryptoApiFixedBytes))
        return fail(QStringLiteral("its CryptoAPI header has a length (%1) that does not fit it").arg(headerSize));
    const QByteArray header = bytes.mid(cryptoApiFixedBytes, headerSize);
    info.algorithmId = uint32At(header, 8);
    info.hashAlgorithmId = uint32At(header, 12);
    info.keyBits = int(uint32At(header, 16));
    QString provider;
    for (qsizetype i = encryptionHeaderFixedBytes; i + 1 < header.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<quint16>(header.constData() + i);
        if (unit == 0)
            break;
        provider.append(QChar(unit));
    }
    info.providerName = provider;

    const QByteArray verifier = bytes.mid(cryptoApiFixedBytes + headerSize);
    if (verifier.size() < 4 + verifierBytes + verifierBytes + 4)
        return fail(QStringLiteral("its password verifier is cut short"));
    const quint32 saltSize = uint32At(verifier, 0);
    if (saltSize != verifierBytes)
        return fail(QStringLiteral("its password verifier has a salt of %1 bytes, not 16").arg(saltSize));
    info.salt = verifier.mid(4, verifierBytes);
    info.encryptedVerifier = verifier.mid(4 + verifierBytes, verifierBytes);
    info.verifierHashSize = int(uint32At(verifier, 4 + 2 * verifierBytes));
    info.encryptedVerifierHash = verifier.mid(8 + 2 * verifierBytes);
    if (info.verifierHashSize != 20)
        return fail(QStringLiteral("its password verifier has a hash of %1 bytes, not 20").arg(info.verifierHashSize));
    // RC4 keeps the hash as it is long, AES pads it to whole blocks.
    const bool aes = info.flags & flagAes;
    if (info.encryptedVerifierHash.size() < (aes ? 32 : 20))
        return fail(QStringLiteral("its password verifier's hash is cut short"));
    info.encryptedVerifierHash.truncate(aes ? 32 : 20);

    if (!(info.flags & flagCryptoApi) || (info.flags & flagExternal))
        info.unsupported = QStringLiteral("an encryption of flags 0x%1 (neither RC4 CryptoAPI nor AES)")
                                   .arg(info.flags, 0, 16);
    else if (info.hashAlgorithmId != hashSha1 && info.hashAlgorithmId != 0)
        info.unsupported = QStringLiteral("CryptoAPI encryption with hash algorithm 0x%1").arg(info.hashAlgorithmId, 0, 16);
    else if (aes) {
        info.scheme = AccessEncryptionInfo::Standard;
        info.unsupported = QStringLiteral("ECMA-376 standard encryption (%1)").arg(info.name().section(u' ', -1));
    } else if (info.algorithmId != algorithmRc4)
        info.unsupported = QStringLiteral("CryptoAPI encryption with algorithm 0x%1").arg(info.algorithmId, 0, 16);
    else if (info.keyBits < 40 || info.keyBits > 128 || info.keyBits % 8 != 0)
        info.unsupported = QStringLiteral("RC4 CryptoAPI encryption with a %1-bit key").arg(info.keyBits);
    return info;
}

// The attributes an agile key has, checked against one another.
bool readAgileKey(const QXmlStreamAttributes &attributes, AccessEncryptionInfo::AgileKey &key, QString *whyNot)
{
    bool ok = true;
    const auto number = [&](const char *name) {
        bool read = false;
        const int value = attributes.value(QLatin1StringView(name)).toInt(&read);
        ok = ok && read;
        return value;
    };
    key.saltSize = number("saltSize");
    key.blockSize = number("blockSize");
    key.keyBits = number("keyBits");
    key.hashSize = number("hashSize");
    if (!ok) {
        *whyNot = QStringLiteral("its XML descriptor lacks a size of a key");
        return false;
    }
    key.cipherAlgorithm = attributes.value(QLatin1StringView("cipherAlgorithm")).toString();
    key.cipherChaining = attributes.value(QLatin1StringView("cipherChaining")).toString();
    const QString hashName = attributes.value(QLatin1StringView("hashAlgorithm")).toString();
    const std::optional<QByteArray> salt = fromBase64(attributes.value(QLatin1StringView("saltValue")));
    if (!salt || salt->size() != key.saltSize) {
        *whyNot = QStringLiteral("its XML descriptor has a salt that is not of its saltSize");
        return false;
    }
    key.salt = *salt;
    const std::optional<OpenSslDigest::Algorithm> hash = OpenSslDigest::named(hashName);
    static const int hashSizes[] = {20, 32, 48, 64};
    if (hash && key.hashSize != hashSizes[*hash]) {
        *whyNot = QStringLiteral("its XML descriptor gives %1 a hash size of %2").arg(hashName).arg(key.hashSize);
        return false;
    }
    if (hash)
        key.hash = *hash;
    // Kinds this system does not decrypt are named, not taken for damage.
    if (!hash)
        *whyNot = QStringLiteral("agile encryption with the hash algorithm %1").arg(hashName);
    else if (key.cipherAlgorithm != QLatin1String("AES") || key.blockSize != 16
             || (key.keyBits != 128 && key.keyBits != 192 && key.keyBits != 256))
        *whyNot = QStringLiteral("agile encryption with the cipher %1 (%2-bit key, %3-byte blocks)")
                          .arg(key.cipherAlgorithm)
                          .arg(key.keyBits)
                          .arg(key.blockSize);
    else if (key.cipherChaining != QLatin1String("ChainingModeCBC"))
        *whyNot = QStringLiteral("agile encryption chained by %1").arg(key.cipherChaining);
    return true;
}

std::optional<AccessEncryptionInfo> parseAgile(AccessEncryptionInfo info, const QByteArray &bytes, Failure fail)
{
    if (bytes.size() < agileFixedBytes || uint32At(bytes, 4) != 0x40)
        return fail(QStringLiteral("its agile encryption header is not the one Access writes"));
    QXmlStreamReader xml(bytes.mid(agileFixedBytes));
    bool keyDataSeen = false, passwordKeySeen = false;
    QString why;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.namespaceUri() == encryptionNamespace && xml.name() == u"keyData" && !keyDataSeen) {
            keyDataSeen = true;
            if (!readAgileKey(attributes, info.keyData, &why))
                return fail(why);
        } else if (xml.namespaceUri() == passwordNamespace && xml.name() == u"encryptedKey" && !passwordKeySeen) {
            passwordKeySeen = true;
            QString keyWhy;
            if (!readAgileKey(attributes, info.passwordKey, &keyWhy))
                return fail(keyWhy);
            if (why.isEmpty())
                why = keyWhy;
            bool read = false;
            info.spinCount = attributes.value(QLatin1StringView("spinCount")).toInt(&read);
            if (!read || info.spinCount < 0 || info.spinCount > largestSpinCount)
                return fail(QStringLiteral("its XML descriptor has no spin count of at most 10,000,000"));
            const auto binary = [&](const char *name, QByteArray &value) {
                const std::optional<QByteArray> decoded = fromBase64(attributes.value(QLatin1StringView(name)));
                if (decoded)
                    value = *decoded;
                return decoded && !decoded->isEmpty();
            };
            if (!binary("encryptedVerifierHashInput", info.encryptedVerifierHashInput)
                || !binary("encryptedVerifierHashValue", info.encryptedVerifierHashValue)
                || !binary("encryptedKeyValue", info.encryptedKeyValue))
                return fail(QStringLiteral("its XML descriptor lacks the password's verifier or key"));
            // Whole blocks that hold what they stand for.
            const AccessEncryptionInfo::AgileKey &key = info.passwordKey;
            const auto fits = [&](const QByteArray &value, int needed) {
                return key.blockSize <= 0 || (value.size() % key.blockSize == 0 && value.size() >= needed);
            };
            if (!fits(info.encryptedVerifierHashInput, key.saltSize)
                || !fits(info.encryptedVerifierHashValue, key.hashSize)
                || !fits(info.encryptedKeyValue, info.keyData.keyBits / 8))
                return fail(QStringLiteral("its XML descriptor has a verifier or key of the wrong length"));
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("its XML descriptor is not well-formed (%1)").arg(xml.errorString()));
    if (!keyDataSeen)
        return fail(QStringLiteral("its XML descriptor has no keyData"));
    if (!passwordKeySeen) {
        info.unsupported = QStringLiteral("agile encryption without a password key (a certificate only)");
        return info;
    }
    info.unsupported = why;
    return info;
}

} // namespace

bool AccessEncryptionInfo::isEncrypted(const QByteArray &firstPage, bool isAce)
{
    return isAce && firstPage.size() >= descriptionOffset
            && qFromLittleEndian<quint16>(firstPage.constData() + lengthOffset) != 0;
}

std::optional<AccessEncryptionInfo> AccessEncryptionInfo::parse(const QByteArray &firstPage, QString *whyNot)
{
    const Failure fail(whyNot);
    if (firstPage.size() < descriptionOffset)
        return fail(QStringLiteral("its first page is cut short"));
    const int length = qFromLittleEndian<quint16>(firstPage.constData() + lengthOffset);
    if (descriptionOffset + length > firstPage.size())
        return fail(QStringLiteral("its encryption description (%1 bytes) runs past the first page").arg(length));
    const QByteArray description = firstPage.mid(descriptionOffset, length);
    if (description.size() < 4)
        return fail(QStringLiteral("its encryption description is cut short"));
    AccessEncryptionInfo info;
    info.versionMajor = qFromLittleEndian<quint16>(description.constData());
    info.versionMinor = qFromLittleEndian<quint16>(description.constData() + 2);
    if (info.versionMajor == 4 && info.versionMinor == 4) {
        info.scheme = Agile;
        return parseAgile(info, description, fail);
    }
    if (info.versionMajor >= 2 && info.versionMajor <= 4 && info.versionMinor == 2)
        return parseCryptoApi(info, description, fail);
    info.unsupported = QStringLiteral("an encryption of version %1.%2").arg(info.versionMajor).arg(info.versionMinor);
    return info;
}

QString AccessEncryptionInfo::name() const
{
    switch (scheme) {
    case Rc4CryptoApi:
        return QStringLiteral("RC4 CryptoAPI, %1-bit key").arg(keyBits);
    case Standard: {
        const int bits = algorithmId == algorithmAes256 ? 256
                : algorithmId == algorithmAes192        ? 192
                : algorithmId == algorithmAes128        ? 128
                                                        : keyBits;
        return QStringLiteral("ECMA-376 standard encryption, AES-%1").arg(bits);
    }
    case Agile:
        return QStringLiteral("agile encryption, %1-%2, %3")
                .arg(keyData.cipherAlgorithm)
                .arg(keyData.keyBits)
                .arg(OpenSslDigest::nameOf(keyData.hash));
    }
    return QString();
}
