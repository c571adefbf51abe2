// The encryption description that an encrypted Access 2007-2019 file keeps in
// its first page, which stays unencrypted: which scheme ciphers the other
// pages, and what checks a password (the verifier). Three schemes are
// described here as the Office documents' encryption describes them:
//   - RC4 CryptoAPI (Access 2007's default): a binary header naming the
//     cryptographic provider, RC4 with a SHA-1 derived key;
//   - ECMA-376 standard encryption: the same binary header with AES;
//   - agile encryption (Access 2010 and later): an XML descriptor, AES with
//     SHA-1 or SHA-2 and a spin count.
// This class only reads the description; AccessPageDecryptor uses it.
#pragma once

#include "connectivity/jet/OpenSslDigest.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct AccessEncryptionInfo
{
    enum Scheme { Rc4CryptoApi, Standard, Agile };

    // One key of an agile descriptor: the keyData element (the pages' key)
    // or the password's encryptedKey element.
    struct AgileKey
    {
        int saltSize = 0;
        int blockSize = 0;
        int keyBits = 0;
        int hashSize = 0;
        QString cipherAlgorithm;   // "AES"
        QString cipherChaining;    // "ChainingModeCBC"
        OpenSslDigest::Algorithm hash = OpenSslDigest::Sha1;
        QByteArray salt;
    };

    Scheme scheme = Rc4CryptoApi;
    int versionMajor = 0;
    int versionMinor = 0;

    // CryptoAPI (RC4 and standard): the EncryptionHeader and its verifier.
    quint32 flags = 0;
    quint32 algorithmId = 0;      // 0x6801 RC4; 0x660E, 0x660F, 0x6610 AES-128/192/256
    quint32 hashAlgorithmId = 0;  // 0x8004 SHA-1 (0 means SHA-1 as well)
    int keyBits = 0;
    QString providerName;
    QByteArray salt;
    QByteArray encryptedVerifier;
    QByteArray encryptedVerifierHash;
    int verifierHashSize = 0;

    // Agile: the pages' key, the password's key and its verifier.
    AgileKey keyData;
    AgileKey passwordKey;
    int spinCount = 0;
    QByteArray encryptedVerifierHashInput;
    QByteArray encryptedVerifierHashValue;
    QByteArray encryptedKeyValue;

    // Where the description is in the first page: its 16-bit length, then
    // the description itself.
    static constexpr int lengthOffset = 0x299;
    static constexpr int descriptionOffset = 0x29B;

    // Whether a first page describes an encryption: an ACE file whose
    // description's length is not 0.
    static bool isEncrypted(const QByteArray &firstPage, bool isAce);
    // Reads the description of a first page. Nothing when it cannot be read
    // (it is damaged); whyNot then says what is wrong in words for the user.
    // A description that is whole but asks for what this system does not
    // decrypt is read, with unsupported saying what that is.
    static std::optional<AccessEncryptionInfo> parse(const QByteArray &firstPage, QString *whyNot);

    // What this system cannot decrypt, in words ("ECMA-376 standard
    // encryption (AES-128)"); empty when the pages can be decrypted.
    QString unsupported;

    // The scheme in words: "RC4 CryptoAPI, 40-bit key", "agile encryption,
    // AES-256, SHA512".
    QString name() const;
};
