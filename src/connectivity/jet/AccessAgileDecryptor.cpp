#include "connectivity/jet/AccessAgileDecryptor.h"

#include <QtEndian>

#include <openssl/crypto.h>

namespace {

// The block keys of the password key's three values.
const QByteArray verifierInputBlock = QByteArray::fromHex("fea7d2763b4b9e79");
const QByteArray verifierHashBlock = QByteArray::fromHex("d7aa0f6d3061344e");
const QByteArray keyValueBlock = QByteArray::fromHex("146e0be7abacd0d6");
// What a derived key or IV shorter than needed is padded with.
constexpr char padding = 0x36;

QByteArray fitted(QByteArray bytes, int size)
{
    if (bytes.size() > size)
        bytes.truncate(size);
    else
        bytes.append(QByteArray(size - bytes.size(), padding));
    return bytes;
}

// The password's hash after the spin count's iterations.
QByteArray spunHash(OpenSslDigest &hash, const QByteArray &salt, const QByteArray &password, int spinCount)
{
    QByteArray value = hash.of({salt, password});
    char iteration[4];
    for (int i = 0; i < spinCount; ++i) {
        qToLittleEndian(quint32(i), iteration);
        hash.into({QByteArrayView(iteration, 4), value}, value.data());
    }
    return value;
}

QByteArray decrypted(OpenSslCipher &aes, const QByteArray &key, const QByteArray &iv, QByteArray value)
{
    aes.decrypt(key, iv, value.data(), value.size());
    return value;
}

} // namespace

AccessAgileDecryptor::AccessAgileDecryptor(const AccessEncryptionInfo &info, quint32 encodingKey)
    : m_keyData(info.keyData),
      m_hash(info.keyData.hash),
      m_aes(OpenSslCipher::AesCbc, info.keyData.keyBits / 8),
      m_encodingKey(encodingKey)
{
}

std::unique_ptr<AccessPageDecryptor> AccessAgileDecryptor::unlock(const AccessEncryptionInfo &info,
                                                                  const QString &password, quint32 encodingKey)
{
    const AccessEncryptionInfo::AgileKey &passwordKey = info.passwordKey;
    OpenSslDigest hash(passwordKey.hash);
    OpenSslCipher aes(OpenSslCipher::AesCbc, passwordKey.keyBits / 8);
    const QByteArray spun = spunHash(hash, passwordKey.salt, passwordBytes(password), info.spinCount);
    const auto keyFor = [&](const QByteArray &block) { return fitted(hash.of({spun, block}), passwordKey.keyBits / 8); };
    const QByteArray iv = fitted(passwordKey.salt, passwordKey.blockSize);

    const QByteArray input = decrypted(aes, keyFor(verifierInputBlock), iv, info.encryptedVerifierHashInput)
                                     .first(passwordKey.saltSize);
    const QByteArray expected = decrypted(aes, keyFor(verifierHashBlock), iv, info.encryptedVerifierHashValue)
                                        .first(passwordKey.hashSize);
    const QByteArray actual = hash.of({input});
    if (CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(passwordKey.hashSize)) != 0)
        return nullptr;

    std::unique_ptr<AccessAgileDecryptor> decryptor(new AccessAgileDecryptor(info, encodingKey));
    decryptor->m_key = decrypted(aes, keyFor(keyValueBlock), iv, info.encryptedKeyValue).first(info.keyData.keyBits / 8);
    return decryptor;
}

void AccessAgileDecryptor::decrypt(quint32 number, char *page, int pageSize)
{
    const QByteArray iv = fitted(m_hash.of({m_keyData.salt, blockBytes(m_encodingKey ^ number)}), m_keyData.blockSize);
    m_aes.decrypt(m_key, iv, page, pageSize);
}
