// A cipher of OpenSSL's libcrypto that decrypts in place: AES in CBC mode
// without padding (agile encryption) and RC4 (the CryptoAPI scheme). RC4 lives
// in OpenSSL's legacy provider, which is loaded into a library context of
// this class's own, so the process's default context stays as it was.
#pragma once

#include <QByteArrayView>

struct evp_cipher_st;
struct evp_cipher_ctx_st;

class OpenSslCipher
{
public:
    enum Algorithm { AesCbc, Rc4 };

    // A cipher for keys of keyBytes bytes (16, 24 or 32 for AES). Throws
    // std::runtime_error when libcrypto does not offer it.
    OpenSslCipher(Algorithm algorithm, int keyBytes);
    ~OpenSslCipher();
    OpenSslCipher(const OpenSslCipher &) = delete;
    OpenSslCipher &operator=(const OpenSslCipher &) = delete;

    // Decrypts length bytes in place: for AES a whole number of blocks with
    // an IV of one block, for RC4 any length (the IV is not used). Throws
    // std::runtime_error when libcrypto fails.
    void decrypt(QByteArrayView key, QByteArrayView iv, char *data, qsizetype length);

private:
    Algorithm m_algorithm;
    int m_keyBytes;
    evp_cipher_st *m_cipher = nullptr;
    evp_cipher_ctx_st *m_context = nullptr;
};
