#include "connectivity/access/SecretMask.h"

namespace {

bool joinsWord(const QString &text, qsizetype at)
{
    return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

} // namespace

QString SecretMask::apply(QString text, const QString &secret)
{
    if (secret.isEmpty())
        return text;
    const QString mask = QStringLiteral("****");
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(secret, from);
        if (at < 0)
            break;
        const qsizetype end = at + secret.size();
        // A secret that starts or ends in a letter or digit is part of a
        // longer word when the text goes on with one there.
        const bool standsAlone = !(secret.front().isLetterOrNumber() && joinsWord(text, at - 1))
                && !(secret.back().isLetterOrNumber() && joinsWord(text, end));
        if (standsAlone) {
            text.replace(at, secret.size(), mask);
            from = at + mask.size();
        } else {
            from = at + 1;
        }
    }
    return text;
}
