#include "app/MainArguments.h"

#include <QFileInfo>

namespace {

// A word stands for an Access file when it names an existing file, is a path
// or ends in an Access file's suffix; anything else is a mistyped command,
// which opens no window. A file named like a command is given as ./tables.
bool namesAccessFile(const QString &word)
{
    if (word.startsWith(QLatin1Char('-')))
        return false;
    const QFileInfo file(word);
    const QString suffix = file.suffix();
    return file.isFile() || word.contains(QLatin1Char('/')) || suffix.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("accdb"), Qt::CaseInsensitive) == 0;
}

MainArguments refused(const QString &why)
{
    MainArguments arguments;
    arguments.action = MainArguments::Action::Refused;
    arguments.error = why;
    return arguments;
}

} // namespace

MainArguments MainArguments::parse(const QStringList &args)
{
    MainArguments arguments;
    if (args.isEmpty())
        return arguments;
    const QString &first = args.first();
    if (first == QLatin1String("tables") || first == QLatin1String("convert")) {
        arguments.action = first == QLatin1String("tables") ? Action::Tables : Action::Convert;
        arguments.commandArguments = args.mid(1);
        return arguments;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        arguments.action = Action::Help;
        return arguments;
    }
    if (first == QLatin1String("--version")) {
        arguments.action = Action::Version;
        return arguments;
    }
    if (!namesAccessFile(first))
        return refused(QStringLiteral("unknown command '%1'; see tabvault --help").arg(first));
    if (args.size() > 1)
        return refused(QStringLiteral("the wizard opens one Access file; '%1' follows '%2'").arg(args.at(1), first));
    arguments.sourceFile = QFileInfo(first).absoluteFilePath();
    return arguments;
}
