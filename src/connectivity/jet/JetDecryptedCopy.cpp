#include "connectivity/jet/JetDecryptedCopy.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/AccessPageDecryptor.h"
#include "connectivity/jet/JetFileCheck.h"

#include <QFile>
#include <QtEndian>

#include <mdbtools.h>
#include <sys/mman.h>

#include <new>
#include <stdexcept>

namespace {

// The page encoding key in the header page, inside the part that the fixed
// RC4 key protects.
constexpr int encodingKeyOffset = 0x3E;

QString damagedText(const QString &fileName, const QString &what)
{
    return QStringLiteral("The database %1 is damaged: %2.").arg(JetFileCheck::quoted(fileName), what);
}

} // namespace

JetDecryptedCopy::JetDecryptedCopy(const AccessEncryptionInfo &encryption, size_t size)
    : m_encryption(encryption), m_size(size)
{
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    m_bytes = static_cast<char *>(mapped);
    madvise(mapped, size, MADV_DONTDUMP);
    // Where the limit of locked memory is too low the copy may be swapped
    // like any other memory of the process; the decryption goes on.
    (void)mlock(mapped, size);
}

JetDecryptedCopy::~JetDecryptedCopy()
{
    if (m_bytes)
        munmap(m_bytes, m_size);
}

std::unique_ptr<JetDecryptedCopy> JetDecryptedCopy::decrypt(const QString &fileName, const JetFileHeader &header,
                                                            const QString &password)
{
    const QString name = JetFileCheck::quoted(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot open file %1: %2.").arg(name, file.errorString()));
    const int pageSize = header.pageSize();
    const QByteArray firstPage = file.read(pageSize);
    if (!AccessEncryptionInfo::isEncrypted(firstPage, header.isAce()))
        return nullptr;

    QString whyNot;
    const std::optional<AccessEncryptionInfo> info = AccessEncryptionInfo::parse(firstPage, &whyNot);
    if (!info)
        throw DbError(damagedText(fileName, QStringLiteral("its encryption description cannot be read: %1").arg(whyNot)));
    if (!info->unsupported.isEmpty())
        throw DbError(QStringLiteral("The database %1 is encrypted with %2, which this system cannot decrypt. "
                                     "Remove its password in Access and convert that copy.")
                              .arg(name, info->unsupported));
    try {
        const std::unique_ptr<AccessPageDecryptor> decryptor =
                AccessPageDecryptor::unlock(*info, password, header.encodingKey());
        if (!decryptor)
            throw DbError(JetFileCheck::wrongPassword(fileName));

        const qint64 size = file.size();
        std::unique_ptr<JetDecryptedCopy> copy(new JetDecryptedCopy(*info, size_t(size)));
        if (!file.seek(0))
            throw DbError(QStringLiteral("Cannot read file %1: %2.").arg(name, file.errorString()));
        for (qint64 done = 0; done < size;) {
            const qint64 read = file.read(copy->m_bytes + done, size - done);
            if (read <= 0)
                throw DbError(read < 0 ? QStringLiteral("Cannot read file %1: %2.").arg(name, file.errorString())
                                       : damagedText(fileName, QStringLiteral("it became shorter while it was read")));
            done += read;
        }
        for (qint64 page = 1; page < size / pageSize; ++page)
            decryptor->decrypt(quint32(page), copy->m_bytes + page * pageSize, pageSize);
        // The key is RC4-encrypted in the header: XOR-ing in its plain value
        // makes it read 0.
        uchar key[4];
        qToLittleEndian(header.encodingKey(), key);
        for (int i = 0; i < 4; ++i)
            copy->m_bytes[encodingKeyOffset + i] = char(copy->m_bytes[encodingKeyOffset + i] ^ key[i]);
        return copy;
    } catch (const DbError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw DbError(QStringLiteral("The database %1 cannot be decrypted: its decrypted copy (%2 bytes) does not fit "
                                     "in memory.")
                              .arg(name)
                              .arg(file.size()));
    } catch (const std::runtime_error &error) {
        throw DbError(QStringLiteral("The database %1 cannot be decrypted: %2.")
                              .arg(name, QString::fromLocal8Bit(error.what())));
    }
}

void *JetDecryptedCopy::openHandle() const
{
    return mdb_open_buffer(m_bytes, m_size, MDB_NOFLAGS);
}
