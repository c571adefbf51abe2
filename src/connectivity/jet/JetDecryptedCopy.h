// The decrypted copy of an encrypted Access 2007-2019 file, which libmdb reads
// in place of the file. The copy lives only in memory: an anonymous mapping
// of the file's size, kept out of core dumps and locked in memory where the
// limit of locked memory allows (so it is not swapped out), handed to libmdb
// as a memory buffer and unmapped when the copy is destroyed. No decrypted
// page is ever written to a file.
//
// The file's header page stays as it is but for its page encoding key, which
// is set to 0 in the copy: the pages are already plain, and libmdb must not
// apply the RC4 encoding of older files to them.
#pragma once

#include "connectivity/jet/AccessEncryptionInfo.h"
#include "connectivity/jet/JetFileHeader.h"

#include <QString>
#include <memory>

class JetDecryptedCopy
{
public:
    // nullptr for a file that is not encrypted. For an encrypted one, checks
    // the password with the file's verifier before anything else is read,
    // then reads and decrypts every page. Throws DbError, naming the file,
    // for a wrong or missing password, an encryption this system does not
    // decrypt, a damaged description, or a file that cannot be read.
    static std::unique_ptr<JetDecryptedCopy> decrypt(const QString &fileName, const JetFileHeader &header,
                                                     const QString &password);
    ~JetDecryptedCopy();
    JetDecryptedCopy(const JetDecryptedCopy &) = delete;
    JetDecryptedCopy &operator=(const JetDecryptedCopy &) = delete;

    const AccessEncryptionInfo &encryption() const { return m_encryption; }
    // A libmdb handle (an MdbHandle) that reads the copy; nullptr when
    // libmdb cannot open it. Close it before the copy is destroyed.
    void *openHandle() const;

private:
    JetDecryptedCopy(const AccessEncryptionInfo &encryption, size_t size);

    AccessEncryptionInfo m_encryption;
    char *m_bytes = nullptr;
    size_t m_size = 0;
};
