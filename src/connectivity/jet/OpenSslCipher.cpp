#include "connectivity/jet/OpenSslCipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace {

constexpr int aesBlock = 16;

// The library context that holds the legacy provider, made once for the
// process and kept until its end.
OSSL_LIB_CTX *legacyContext()
{
    static OSSL_LIB_CTX *const context = [] {
        OSSL_LIB_CTX *made = OSSL_LIB_CTX_new();
        if (made && !OSSL_PROVIDER_load(made, "legacy")) {
            OSSL_LIB_CTX_free(made);
            made = nullptr;
        }
        return made;
    }();
    return context;
}

void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

} // namespace

OpenSslCipher::OpenSslCipher(Algorithm algorithm, int keyBytes) : m_algorithm(algorithm), m_keyBytes(keyBytes)
{
    if (algorithm == Rc4) {
        OSSL_LIB_CTX *context = legacyContext();
        if (!context)
            fail("libcrypto could not load its legacy provider, which holds RC4");
        m_cipher = EVP_CIPHER_fetch(context, "RC4", nullptr);
    } else if (keyBytes == 16 || keyBytes == 24 || keyBytes == 32) {
        const std::string name = "AES-" + std::to_string(keyBytes * 8) + "-CBC";
        m_cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
    }
    m_context = EVP_CIPHER_CTX_new();
    if (!m_cipher || !m_context) {
        EVP_CIPHER_free(m_cipher);
        EVP_CIPHER_CTX_free(m_context);
        fail(algorithm == Rc4 ? std::string("libcrypto offers no RC4 cipher")
                              : "libcrypto offers no AES cipher for " + std::to_string(keyBytes * 8) + "-bit keys");
    }
}

OpenSslCipher::~OpenSslCipher()
{
    EVP_CIPHER_CTX_free(m_context);
    EVP_CIPHER_free(m_cipher);
}

void OpenSslCipher::decrypt(QByteArrayView key, QByteArrayView iv, char *data, qsizetype length)
{
    if (key.size() != m_keyBytes || length < 0 || length > INT_MAX)
        fail("a key or a length that the cipher does not take");
    if (m_algorithm == AesCbc && (iv.size() != aesBlock || length % aesBlock != 0))
        fail("an AES block or IV of the wrong size");
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.data());
    const auto *ivBytes = m_algorithm == AesCbc ? reinterpret_cast<const unsigned char *>(iv.data()) : nullptr;
    bool done = EVP_DecryptInit_ex2(m_context, m_cipher, nullptr, nullptr, nullptr) == 1;
    // RC4 takes a key of any length, told before the key itself.
    if (m_algorithm == Rc4)
        done = done && EVP_CIPHER_CTX_set_key_length(m_context, m_keyBytes) == 1;
    done = done && EVP_DecryptInit_ex2(m_context, nullptr, keyBytes, ivBytes, nullptr) == 1
            && EVP_CIPHER_CTX_set_padding(m_context, 0) == 1;
    auto *bytes = reinterpret_cast<unsigned char *>(data);
    int written = 0, last = 0;
    done = done && EVP_DecryptUpdate(m_context, bytes, &written, bytes, int(length)) == 1
            && EVP_DecryptFinal_ex(m_context, bytes + written, &last) == 1;
    if (!done || written + last != length)
        fail("libcrypto could not decrypt");
}
