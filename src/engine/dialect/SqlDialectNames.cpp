// How a source name becomes a destination name: the run's case, then what
// the destination keeps whole. Every character it can hold in a name stays;
// one it cannot (a NUL anywhere; a line break, which would end a script's
// line and could leave a line that a SQL Server script client takes for a
// GO of its own; half of a surrogate pair; on MySQL a character outside the
// Basic Multilingual Plane) becomes '_', blanks at the end go where the
// server refuses or drops them, and a name longer than the server keeps is
// cut, counted as the server counts (PostgreSQL in UTF-8 bytes, the others
// in characters). A name so changed ends in '_' and the first eight
// hexadecimal digits of the SHA-256 of its source name's UTF-8, so that two
// names cut or changed alike stay apart; the rest is cut to leave room.
#include "engine/dialect/SqlDialect.h"

#include "engine/dialect/DestinationNames.h"

#include <QCryptographicHash>

namespace {

constexpr qsizetype hashDigits = 8;

QString suffixOf(const QString &hashed)
{
    const QByteArray digest = QCryptographicHash::hash(hashed.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QLatin1Char('_') + QString::fromLatin1(digest.first(hashDigits));
}

bool isLineBreak(char32_t c)
{
    return c == U'\r' || c == U'\n';
}

} // namespace

QString SqlDialect::casedName(const QString &sourceName) const
{
    return m_nameCase == NameCase::AsInSource ? sourceName : sourceName.toLower();
}

SqlDialect::FittedName SqlDialect::fit(const QString &name, const QString &hashed) const
{
    FittedName fitted;
    bool nul = false, lineBreak = false, halfPair = false, outsidePlane = false;
    QString &out = fitted.name;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            if (m_namesInBasicPlane) {
                outsidePlane = true;
                out += u'_';
            } else {
                out += c;
                out += name[i + 1];
            }
            ++i;
        } else if (c.isSurrogate()) {
            halfPair = true;
            out += u'_';
        } else if (c == u'\0') {
            nul = true;
            out += u'_';
        } else if (isLineBreak(c.unicode())) {
            lineBreak = true;
            out += u'_';
        } else {
            out += c;
        }
    }
    if (nul)
        fitted.reasons << QStringLiteral("a name cannot hold a NUL");
    if (lineBreak)
        fitted.reasons << QStringLiteral("a line break in a name would end the statement's line in a script");
    if (halfPair)
        fitted.reasons << QStringLiteral("half of a UTF-16 surrogate pair is no character");
    if (outsidePlane)
        fitted.reasons << QStringLiteral("%1 keeps no character outside the Basic Multilingual Plane in a name")
                                  .arg(m_serverName);
    if (m_namesLoseTrailingBlanks && out.endsWith(u' ')) {
        while (out.endsWith(u' '))
            out.chop(1);
        fitted.reasons << QStringLiteral("%1 keeps no blank at the end of a name").arg(m_serverName);
    }
    if (const QString why = nameRefusal(out); !why.isEmpty())
        fitted.reasons << why;
    if (fitted.reasons.isEmpty())
        return fitted;
    out = separateName(out, hashed);
    return fitted;
}

QString SqlDialect::separateName(const QString &name, const QString &hashed) const
{
    QString cut = name;
    const QString suffix = suffixOf(hashed);
    const auto size = [&](const QString &text) {
        return m_nameLimitInBytes ? text.toUtf8().size() : text.size();
    };
    if (m_nameLimit > 0) {
        const qsizetype room = m_nameLimit - size(suffix);
        while (!cut.isEmpty() && size(cut) > room)
            cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() && cut[cut.size() - 2].isHighSurrogate() ? 2 : 1);
    }
    return cut + suffix;
}

QString SqlDialect::destinationName(const QString &sourceName) const
{
    if (m_names) {
        if (std::optional<QString> renamed = m_names->renamed(sourceName))
            return *renamed;
    }
    return fit(casedName(sourceName), sourceName).name;
}

QString SqlDialect::columnName(const QString &sourceTable, const QString &sourceColumn) const
{
    if (m_names) {
        if (std::optional<QString> renamed = m_names->renamedColumn(sourceTable, sourceColumn))
            return *renamed;
    }
    return destinationName(sourceColumn);
}

QString SqlDialect::nameChange(const QString &sourceName) const
{
    if (m_names && m_names->renamed(sourceName))
        return QStringLiteral("it would meet '%1' there, as names compare without regard to case")
                .arg(m_names->metName(sourceName));
    return fit(casedName(sourceName), sourceName).reasons.join(QStringLiteral("; "));
}

QString SqlDialect::columnNameChange(const QString &sourceTable, const QString &sourceColumn) const
{
    if (m_names && m_names->renamedColumn(sourceTable, sourceColumn))
        return QStringLiteral("it would meet column '%1' there, as names compare without regard to case")
                .arg(m_names->metColumn(sourceTable, sourceColumn));
    return nameChange(sourceColumn);
}

QString SqlDialect::fittedName(const QString &name) const
{
    return fit(name, name).name;
}

QString SqlDialect::nameRefusal(const QString &name) const
{
    if (m_nameLimit == 0)
        return QString();
    if (m_nameLimitInBytes ? name.toUtf8().size() > m_nameLimit : name.size() > m_nameLimit)
        return QStringLiteral("%1 takes names of at most %2 %3")
                .arg(m_serverName)
                .arg(m_nameLimit)
                .arg(m_nameLimitInBytes ? QStringLiteral("bytes") : QStringLiteral("characters"));
    return QString();
}

SqlDialect SqlDialect::withNames(std::shared_ptr<DestinationNames> names) const
{
    SqlDialect dialect = *this;
    dialect.m_names = std::move(names);
    return dialect;
}
