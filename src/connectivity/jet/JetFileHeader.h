// The facts of an Access file's first page that the provider needs before it
// trusts the file to libmdb: the signature, the format version and so the page
// size, the code page of Jet 3 text, the page encoding key and the database
// password. Part of the header is RC4-encrypted with a fixed key; this class
// decrypts a copy and reads it. libmdb itself never checks the password.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class JetFileHeader
{
public:
    // Format versions, the byte at 0x14.
    enum Version : int { Jet3 = 0, Jet4 = 1, Ace12 = 2, Ace16 = 6 };

    // Bytes that must be read to parse a header: the smallest page size.
    static constexpr int minimumBytes = 2048;

    // Reads the header from the start of a file. Nothing when the bytes do not
    // begin with an Access signature of a known version; whyNot then says what
    // is wrong in words for the user.
    static std::optional<JetFileHeader> parse(const QByteArray &firstBytes, QString *whyNot = nullptr);

    int version() const { return m_version; }
    bool isJet3() const { return m_version == Jet3; }
    bool isAce() const { return m_version >= Ace12; }
    int pageSize() const { return isJet3() ? 2048 : 4096; }
    quint16 codePage() const { return m_codePage; }
    quint32 encodingKey() const { return m_encodingKey; }
    QString formatName() const;

    bool hasPassword() const { return !m_password.isEmpty(); }
    // The exact comparison Jet makes: case-sensitive, whole text.
    bool acceptsPassword(const QString &password) const;

    // Decrypts, in place, the part of a header that the fixed key protects.
    static void decryptHeader(QByteArray &firstBytes, int version);
    // RC4 over data, in place (OpenSSL's libcrypto); also how libmdb's
    // encoded pages are made. Throws DbError when libcrypto has no RC4.
    static void rc4(const QByteArray &key, char *data, int length);

private:
    int m_version = 0;
    quint16 m_codePage = 0;
    quint32 m_encodingKey = 0;
    QString m_password;
};
