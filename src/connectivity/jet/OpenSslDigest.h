// A message digest of OpenSSL's libcrypto, named as the encryption
// descriptions of Access files name it. The schemes hash short inputs many
// times (a spin count of 100,000, one hash a page), so one context is kept
// and reused.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>
#include <memory>
#include <optional>

struct evp_md_st;
struct evp_md_ctx_st;

class OpenSslDigest
{
public:
    enum Algorithm { Sha1, Sha256, Sha384, Sha512 };

    // The algorithm of a descriptor's hashAlgorithm attribute ("SHA1",
    // "SHA512", ...); nothing for one this class does not compute.
    static std::optional<Algorithm> named(QStringView name);
    // The name as the descriptors write it.
    static QString nameOf(Algorithm algorithm);

    // Throws std::runtime_error when libcrypto offers no such digest.
    explicit OpenSslDigest(Algorithm algorithm);
    ~OpenSslDigest();
    OpenSslDigest(const OpenSslDigest &) = delete;
    OpenSslDigest &operator=(const OpenSslDigest &) = delete;

    int size() const { return m_size; }
    // The digest of the parts one after another. Throws std::runtime_error
    // when libcrypto fails.
    QByteArray of(std::initializer_list<QByteArrayView> parts);
    // The same into out, which holds size() bytes: the loop of a spin count
    // allocates nothing.
    void into(std::initializer_list<QByteArrayView> parts, char *out);

private:
    evp_md_st *m_md = nullptr;
    evp_md_ctx_st *m_context = nullptr;
    int m_size = 0;
};
