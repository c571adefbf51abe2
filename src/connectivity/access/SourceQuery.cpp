// Reads back the query SourceQuery::selectAll writes. The name is scanned by
// hand rather than matched whole, since "]]" inside it and the one "]" that
// closes it differ only in what follows.
#include "connectivity/access/SourceQuery.h"

#include <QRegularExpression>

std::optional<QString> SourceQuery::tableOf(const QString &commandText)
{
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s*\\["),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(commandText);
    if (!match.hasMatch())
        return std::nullopt;
    QString name;
    qsizetype i = match.capturedEnd();
    for (;; ++i) {
        if (i >= commandText.size())
            return std::nullopt;
        const QChar c = commandText[i];
        if (c != QLatin1Char(']')) {
            name.append(c);
        } else if (i + 1 < commandText.size() && commandText[i + 1] == QLatin1Char(']')) {
            name.append(c);
            ++i;
        } else {
            break;
        }
    }
    const QStringView rest = QStringView(commandText).mid(i + 1).trimmed();
    if (name.isEmpty() || !(rest.isEmpty() || rest == QLatin1String(";")))
        return std::nullopt;
    return name;
}
