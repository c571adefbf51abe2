/*
 * Appends refused rows to a script that is opened on first need. rowRefused calls create for each
 * row; it opens the file once and afterwards just confirms that it is there. The first failure is
 * kept in m_error, and from then on further rows are only counted as lost.
 */
#include "run/RejectsFile.h"

#include "run/LogText.h"

#include <QDir>
#include <QFileInfo>

RejectsFile::RejectsFile(QString path, QStringList protectedPaths)
    : m_path(std::move(path)), m_protected(std::move(protectedPaths))
{
}

QString RejectsFile::defaultPath(const QString &dumpFile, const QString &sourceFile, const QString &folder)
{
    const QString named = dumpFile.isEmpty() ? sourceFile : dumpFile;
    const QFileInfo info(named);
    // Only the last suffix is dropped: shop.v2.sql gives shop.v2.rejected.sql.
    const QString name = info.completeBaseName() + QStringLiteral(".rejected.sql");
    if (!dumpFile.isEmpty())
        return info.dir().filePath(name);
    return folder.isEmpty() ? info.dir().filePath(name) : QDir(folder).filePath(name);
}

void RejectsFile::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("Could not write the refused rows to '%1': %2").arg(m_path, reason);
}

bool RejectsFile::create()
{
    if (m_created)
        return true;
    if (!m_error.isEmpty())
        return false;
    const QFileInfo target(m_path);
    for (const QString &other : std::as_const(m_protected)) {
        const QFileInfo info(other);
        // Both files must exist, because canonicalFilePath is empty for a missing one and two
        // missing files would compare equal. The check has to precede the open, which truncates.
        if (!other.isEmpty() && target.exists() && info.exists()
            && target.canonicalFilePath() == info.canonicalFilePath()) {
            fail(QStringLiteral("it is '%1' itself").arg(other));
            return false;
        }
    }
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(m_file.errorString());
        return false;
    }
    m_created = true;
    return true;
}

void RejectsFile::rowRefused(const QString &tableName, const QString &rowStatement, const QString &reason)
{
    // The error is tested again because create returns true once the file has been opened, even if
    // a later write failed.
    if (m_path.isEmpty() || !create() || !m_error.isEmpty()) {
        ++m_lost;
        return;
    }
    // The two-argument arg fills both places in one pass, so a %2 inside a table name stays as it
    // is.
    QByteArray text = QStringLiteral("-- Table '%1' refused this row: %2\r\n")
                              .arg(LogText::oneLine(tableName), LogText::oneLine(reason))
                              .toUtf8();
    text += rowStatement.toUtf8();
    if (!rowStatement.trimmed().endsWith(QLatin1Char(';')))
        text += ';';
    text += "\r\n";
    if (m_file.write(text) != text.size()) {
        fail(m_file.errorString());
        ++m_lost;
        return;
    }
    ++m_kept;
}

bool RejectsFile::flush()
{
    if (m_created && m_error.isEmpty() && !m_file.flush())
        fail(m_file.errorString());
    return m_error.isEmpty();
}

void RejectsFile::close()
{
    if (!m_created || !m_file.isOpen())
        return;
    flush();
    m_file.close();
    // The error is read after the close, which can itself fail; an earlier message is not
    // replaced.
    if (m_error.isEmpty() && m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
}
