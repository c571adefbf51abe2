/*
 * Unlocks and decrypts pages with RC4 keys made from one salted password hash. The constructor
 * computes that hash once, verifies tests it against the file's verifier, and unlock releases the
 * object only if the test passes. After that, decrypt derives a fresh key for each page through
 * keyOf, the same path the verifier took with block 0.
 */
#include "connectivity/jet/AccessRc4CryptoApiDecryptor.h"

#include <openssl/crypto.h>

namespace {

constexpr int verifierBytes = 16;
constexpr int sha1Bytes = 20;

// A 40-bit key goes to RC4 as 128 bits, the rest zeros.
int rc4KeyBytes(int keyBits)
{
    return keyBits == 40 ? 16 : keyBits / 8;
}

} // namespace

AccessRc4CryptoApiDecryptor::AccessRc4CryptoApiDecryptor(const AccessEncryptionInfo &info, const QString &password,
                                                         quint32 encodingKey)
    : m_keyBits(info.keyBits), m_rc4(OpenSslCipher::Rc4, rc4KeyBytes(info.keyBits)), m_encodingKey(encodingKey)
{
    m_passwordHash = m_sha1.of({info.salt, passwordBytes(password)});
}

std::unique_ptr<AccessPageDecryptor> AccessRc4CryptoApiDecryptor::unlock(const AccessEncryptionInfo &info,
                                                                         const QString &password, quint32 encodingKey)
{
    std::unique_ptr<AccessRc4CryptoApiDecryptor> decryptor(
            new AccessRc4CryptoApiDecryptor(info, password, encodingKey));
    if (!decryptor->verifies(info))
        return nullptr;
    return decryptor;
}

QByteArray AccessRc4CryptoApiDecryptor::keyOf(quint32 block)
{
    QByteArray key = m_sha1.of({m_passwordHash, blockBytes(block)});
    key.truncate(m_keyBits / 8);
    // With 40 bits the hash is cut to 5 bytes and 11 zeros follow; with 128 bits it is cut to 16
    // and nothing is added.
    key.append(QByteArray(rc4KeyBytes(m_keyBits) - key.size(), '\0'));
    return key;
}

// The verifier and its SHA-1 are one RC4 stream under block 0's key.
bool AccessRc4CryptoApiDecryptor::verifies(const AccessEncryptionInfo &info)
{
    QByteArray plain = info.encryptedVerifier + info.encryptedVerifierHash;
    // Both sizes must be exact, since the split at byte 16 and the 20-byte comparison below rely
    // on 36 bytes in all.
    if (info.encryptedVerifier.size() != verifierBytes || info.encryptedVerifierHash.size() != sha1Bytes)
        return false;
    // One call covers both parts because the hash continues the key stream at byte 16; a second
    // call with a fresh key would start the stream again.
    m_rc4.decrypt(keyOf(0), {}, plain.data(), plain.size());
    const QByteArray hash = m_sha1.of({QByteArrayView(plain).first(verifierBytes)});
    return CRYPTO_memcmp(hash.constData(), plain.constData() + verifierBytes, sha1Bytes) == 0;
}

void AccessRc4CryptoApiDecryptor::decrypt(quint32 number, char *page, int pageSize)
{
    m_rc4.decrypt(keyOf(m_encodingKey ^ number), {}, page, pageSize);
}
