// The RC4 CryptoAPI scheme (Access 2007's default, the "Microsoft Base
// Cryptographic Provider v1.0" and its kin): the password hashed once with
// the salt (SHA-1), then for each block SHA-1 of that hash and the block
// number, cut to the key size; a 40-bit key is padded with zeros to 128 bits.
// The verifier is decrypted with block 0's key, the pages with their own.
#pragma once

#include "connectivity/jet/AccessPageDecryptor.h"
#include "connectivity/jet/OpenSslCipher.h"
#include "connectivity/jet/OpenSslDigest.h"

class AccessRc4CryptoApiDecryptor : public AccessPageDecryptor
{
public:
    static std::unique_ptr<AccessPageDecryptor> unlock(const AccessEncryptionInfo &info, const QString &password,
                                                       quint32 encodingKey);
    void decrypt(quint32 number, char *page, int pageSize) override;

private:
    AccessRc4CryptoApiDecryptor(const AccessEncryptionInfo &info, const QString &password, quint32 encodingKey);
    QByteArray keyOf(quint32 block);
    bool verifies(const AccessEncryptionInfo &info);

    OpenSslDigest m_sha1{OpenSslDigest::Sha1};
    int m_keyBits;
    OpenSslCipher m_rc4;
    QByteArray m_passwordHash;
    quint32 m_encodingKey;
};
