// Decrypts the pages of an encrypted Access 2007-2019 file with the key its
// password gives. Every page but the first is encrypted on its own, with a key
// (RC4) or an IV (AES) derived from a 32-bit block number: the page's number
// XOR-ed with the page encoding key of the file's header. The password is
// checked with the file's verifier before any page is read.
#pragma once

#include "connectivity/jet/AccessEncryptionInfo.h"

#include <QByteArray>
#include <QString>
#include <memory>

class AccessPageDecryptor
{
public:
    virtual ~AccessPageDecryptor();

    // The decryptor for a description whose scheme this system decrypts
    // (info.unsupported is empty), when password is the one the verifier
    // checks; nullptr for any other password. Throws std::runtime_error when
    // libcrypto fails.
    static std::unique_ptr<AccessPageDecryptor> unlock(const AccessEncryptionInfo &info, const QString &password,
                                                       quint32 encodingKey);

    // Decrypts page number in place. Throws std::runtime_error when libcrypto
    // fails.
    virtual void decrypt(quint32 number, char *page, int pageSize) = 0;

protected:
    // The password as the schemes hash it: UTF-16, little-endian.
    static QByteArray passwordBytes(const QString &password);
    // A 32-bit block number as the schemes hash it: little-endian.
    static QByteArray blockBytes(quint32 block);
};
