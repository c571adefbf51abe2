#include "connectivity/jet/JetFileCheck.h"

#include "connectivity/access/DbError.h"

#include <QFile>
#include <QFileInfo>

QString JetFileCheck::quoted(const QString &fileName)
{
    return QLatin1Char('\'') + fileName + QLatin1Char('\'');
}

QString JetFileCheck::wrongPassword(const QString &fileName)
{
    return QStringLiteral("Not a valid password: the password of %1 is wrong.").arg(quoted(fileName));
}

JetFileHeader JetFileCheck::check(const QString &fileName)
{
    const QString name = quoted(fileName);
    if (fileName.isEmpty())
        throw DbError(QStringLiteral("No Access database file was named."));
    const QFileInfo info(fileName);
    if (!info.exists())
        throw DbError(QStringLiteral("Could not find file %1.").arg(name));
    if (info.isDir())
        throw DbError(QStringLiteral("%1 is a folder, not an Access database file.").arg(name));
    if (!info.isFile())
        throw DbError(QStringLiteral("%1 is not a regular file, so it cannot be an Access database.").arg(name));

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot open file %1: %2.").arg(name, file.errorString()));
    const qint64 size = file.size();
    if (size == 0)
        throw DbError(QStringLiteral("The file %1 is empty; it is not an Access database.").arg(name));
    const QByteArray first = file.read(4096);

    QString whyNot;
    const std::optional<JetFileHeader> header = JetFileHeader::parse(first, &whyNot);
    if (!header)
        throw DbError(QStringLiteral("Unrecognized database format %1: %2.").arg(name, whyNot));
    const qint64 pageSize = header->pageSize();
    if (size < pageSize * minimumPages || size % pageSize != 0)
        throw DbError(QStringLiteral("The database %1 is damaged: its size (%2 bytes) is not a whole number "
                                     "of %3-byte pages of at least %4 pages; the file may have been cut short.")
                              .arg(name)
                              .arg(size)
                              .arg(pageSize)
                              .arg(minimumPages));
    return *header;
}
