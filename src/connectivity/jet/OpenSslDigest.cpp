#include "connectivity/jet/OpenSslDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace {

const char *const algorithmNames[] = {"SHA1", "SHA256", "SHA384", "SHA512"};

} // namespace

std::optional<OpenSslDigest::Algorithm> OpenSslDigest::named(QStringView name)
{
    for (int algorithm = Sha1; algorithm <= Sha512; ++algorithm)
        if (name == QLatin1StringView(algorithmNames[algorithm]))
            return Algorithm(algorithm);
    return std::nullopt;
}

QString OpenSslDigest::nameOf(Algorithm algorithm)
{
    return QString::fromLatin1(algorithmNames[algorithm]);
}

OpenSslDigest::OpenSslDigest(Algorithm algorithm)
{
    m_md = EVP_MD_fetch(nullptr, algorithmNames[algorithm], nullptr);
    m_context = EVP_MD_CTX_new();
    if (!m_md || !m_context) {
        EVP_MD_free(m_md);
        EVP_MD_CTX_free(m_context);
        throw std::runtime_error(std::string("libcrypto offers no ") + algorithmNames[algorithm] + " digest");
    }
    m_size = EVP_MD_get_size(m_md);
}

OpenSslDigest::~OpenSslDigest()
{
    EVP_MD_CTX_free(m_context);
    EVP_MD_free(m_md);
}

void OpenSslDigest::into(std::initializer_list<QByteArrayView> parts, char *out)
{
    bool done = EVP_DigestInit_ex2(m_context, m_md, nullptr) == 1;
    for (QByteArrayView part : parts)
        done = done && EVP_DigestUpdate(m_context, part.data(), size_t(part.size())) == 1;
    unsigned int length = 0;
    done = done && EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(out), &length) == 1;
    if (!done || int(length) != m_size)
        throw std::runtime_error("libcrypto could not compute a digest");
}

QByteArray OpenSslDigest::of(std::initializer_list<QByteArrayView> parts)
{
    QByteArray digest(m_size, Qt::Uninitialized);
    into(parts, digest.data());
    return digest;
}
