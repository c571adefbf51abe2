// Agile encryption (Access 2010 and later): the password hashed with the
// password key's salt, then again once for each of the spin count's
// iterations with the iteration's number in front; from that hash and three
// fixed block keys, the keys that decrypt the verifier's input, its hash and
// the pages' own key (AES-CBC, the password key's salt as IV). A page is
// AES-CBC decrypted with the pages' key, its IV the hash of the keyData salt
// and the page's block number.
#pragma once

#include "connectivity/jet/AccessPageDecryptor.h"
#include "connectivity/jet/OpenSslCipher.h"
#include "connectivity/jet/OpenSslDigest.h"

class AccessAgileDecryptor : public AccessPageDecryptor
{
public:
    static std::unique_ptr<AccessPageDecryptor> unlock(const AccessEncryptionInfo &info, const QString &password,
                                                       quint32 encodingKey);
    void decrypt(quint32 number, char *page, int pageSize) override;

private:
    AccessAgileDecryptor(const AccessEncryptionInfo &info, quint32 encodingKey);

    AccessEncryptionInfo::AgileKey m_keyData;
    OpenSslDigest m_hash;
    OpenSslCipher m_aes;
    QByteArray m_key;
    quint32 m_encodingKey;
};
