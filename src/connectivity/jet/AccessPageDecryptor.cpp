/*
 * Chooses the decryptor by the description's scheme, leaving the password check to that class's
 * own unlock, and turns passwords and block numbers into the bytes that are hashed into keys.
 */
#include "connectivity/jet/AccessPageDecryptor.h"

#include "connectivity/jet/AccessAgileDecryptor.h"
#include "connectivity/jet/AccessRc4CryptoApiDecryptor.h"

#include <QtEndian>

AccessPageDecryptor::~AccessPageDecryptor() = default;

std::unique_ptr<AccessPageDecryptor> AccessPageDecryptor::unlock(const AccessEncryptionInfo &info,
                                                                 const QString &password, quint32 encodingKey)
{
    Q_ASSERT(info.unsupported.isEmpty());
    switch (info.scheme) {
    case AccessEncryptionInfo::Rc4CryptoApi: return AccessRc4CryptoApiDecryptor::unlock(info, password, encodingKey);
    case AccessEncryptionInfo::Agile: return AccessAgileDecryptor::unlock(info, password, encodingKey);
    // No decryptor exists for this scheme, so it ends in the same nullptr as a wrong password;
    // callers test info.unsupported first to tell the two apart.
    case AccessEncryptionInfo::Standard: break;
    }
    return nullptr;
}

QByteArray AccessPageDecryptor::passwordBytes(const QString &password)
{
    QByteArray bytes(password.size() * 2, Qt::Uninitialized);
    // The size counts UTF-16 units and no terminator is written: "ab" becomes 61 00 62 00.
    qToLittleEndian<quint16>(password.utf16(), password.size(), bytes.data());
    return bytes;
}

QByteArray AccessPageDecryptor::blockBytes(quint32 block)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(block, bytes.data());
    return bytes;
}
