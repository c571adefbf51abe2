// The manual page and the program's own --help agree: every option that a
// command's usage text lists is described in that command's subsection of the
// page's OPTIONS, every option described there is one the usage lists, every
// TABVAULT_ variable the program reads is under ENVIRONMENT, and the page
// renders without a warning. A failure names the option and where to add it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString manualSource = QStringLiteral(TABVAULT_MANUAL_SOURCE);

struct Command
{
    const char *name;          // as the page's .SS title and the user types it
    QStringList helpArguments; // what prints its usage
    const char *usageSource;   // where that usage text is written
};

const Command commands[] = {
    {"tabvault", {QStringLiteral("--help")}, "src/app/MainUsage.cpp"},
    {"tabvault tables", {QStringLiteral("tables"), QStringLiteral("--help")}, "src/app/TablesCommand.cpp"},
    {"tabvault convert", {QStringLiteral("convert"), QStringLiteral("--help")}, "src/app/ConvertOptions.cpp"},
};

void PrintTo(const Command &command, std::ostream *os)
{
    *os << command.name;
}

struct ProcessOutput
{
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessOutput runProgram(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.closeWriteChannel();
    ProcessOutput output;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        output.err = QStringLiteral("%1 did not end within a minute").arg(program);
        return output;
    }
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = QString::fromUtf8(process.readAllStandardOutput());
    output.err = QString::fromUtf8(process.readAllStandardError());
    return output;
}

QStringList optionsIn(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][A-Za-z0-9-]*)"));
    QStringList found;
    for (auto match = option.globalMatch(text); match.hasNext();)
        found.append(match.next().captured(1));
    return found;
}

// The options a usage text lists: each is described on a line of its own
// that starts with two spaces and the option ("  --dump FILE   ..." or
// "  -h, --help   ..."). Options named in running text do not count.
QSet<QString> listedOptions(const QString &usage)
{
    static const QRegularExpression optionLine(
            QStringLiteral("^  (--?[A-Za-z][A-Za-z0-9-]*(?:, --?[A-Za-z][A-Za-z0-9-]*)*)"),
            QRegularExpression::MultilineOption);
    QSet<QString> listed;
    for (auto match = optionLine.globalMatch(usage); match.hasNext();)
        for (const QString &name : optionsIn(match.next().captured(1)))
            listed.insert(name);
    return listed;
}

// A troff line as the reader sees its words: no font changes, no macro name,
// no quotes, \- as a hyphen.
QString plainText(QString line)
{
    static const QRegularExpression fontChange(QStringLiteral("\\\\f(\\[[^\\]]*\\]|\\(..|.)"));
    static const QRegularExpression macroName(QStringLiteral("^\\.[A-Za-z]+\\s*"));
    line.remove(fontChange);
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.remove(QStringLiteral("\\&"));
    line.remove(QStringLiteral("\\%"));
    line.remove(macroName);
    line.remove(QLatin1Char('"'));
    return line;
}

// What the page describes: the tag lines of .TP entries, by section (.SH)
// and subsection (.SS).
struct ManualPage
{
    QString error;
    // section -> subsection ("" before the first one) -> the tags' plain text
    QMap<QString, QMap<QString, QStringList>> tags;

    static ManualPage read(const QString &path)
    {
        ManualPage page;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            page.error = QStringLiteral("cannot read the manual page %1: %2").arg(path, file.errorString());
            return page;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QString section, subsection;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.startsWith(QLatin1String(".SH "))) {
                section = plainText(line).trimmed();
                subsection.clear();
            } else if (line.startsWith(QLatin1String(".SS "))) {
                subsection = plainText(line).trimmed();
                page.tags[section][subsection];
            } else if ((line == QLatin1String(".TP") || line.startsWith(QLatin1String(".TP ")))
                       && i + 1 < lines.size()) {
                page.tags[section][subsection].append(plainText(lines.at(i + 1)).trimmed());
            }
        }
        return page;
    }

    QSet<QString> optionsOf(const QString &command) const
    {
        QSet<QString> described;
        for (const QString &tag : tags.value(QStringLiteral("OPTIONS")).value(command))
            for (const QString &name : optionsIn(tag))
                described.insert(name);
        return described;
    }
};

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

class ManualPageOptions : public testing::TestWithParam<Command>
{
};

TEST_P(ManualPageOptions, agreeWithTheUsageOfTheCommand)
{
    const Command &command = GetParam();
    const QString name = QLatin1String(command.name);
    const ManualPage page = ManualPage::read(manualSource);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    ASSERT_TRUE(page.tags.value(QStringLiteral("OPTIONS")).contains(name))
            << manualSource.toStdString() << " has no subsection '.SS \"" << command.name
            << "\"' under '.SH OPTIONS'; every command's options are described in one of their own.";

    const ProcessOutput help = runProgram(QStringLiteral(TABVAULT_BINARY), command.helpArguments);
    ASSERT_EQ(help.exitCode, 0) << "tabvault " << command.helpArguments.join(u' ').toStdString()
                                << " failed: " << help.err.toStdString();
    const QSet<QString> listed = listedOptions(help.out);
    ASSERT_FALSE(listed.isEmpty()) << "found no option line in the usage text of " << command.name
                                   << " (lines starting with two spaces and the option):\n"
                                   << help.out.toStdString();
    const QSet<QString> described = page.optionsOf(name);

    for (const QString &option : sorted(listed - described))
        ADD_FAILURE() << "`" << command.name << " --help` lists " << option.toStdString() << ", but "
                      << manualSource.toStdString() << " does not describe it: add a .TP entry whose tag line "
                      << "names " << option.toStdString() << " (hyphens written \\-) under '.SS \"" << command.name
                      << "\"' in '.SH OPTIONS'.";
    for (const QString &option : sorted(described - listed))
        ADD_FAILURE() << manualSource.toStdString() << " describes " << option.toStdString() << " under '.SS \""
                      << command.name << "\"', but `" << command.name << " --help` does not list it: add a line "
                      << "that starts with two spaces and " << option.toStdString() << " to the usage text in "
                      << command.usageSource << ", or take the entry out of the page if the option is gone.";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, ManualPageOptions, testing::ValuesIn(commands),
                         [](const testing::TestParamInfo<Command> &info) {
                             QString name = QLatin1String(info.param.name);
                             return name.replace(u' ', u'_').toStdString();
                         });

// The variables are found where the program reads them: the string literals
// "TABVAULT_..." of src/, and the names the usage texts give.
TEST(ManualPage, describesEveryEnvironmentVariableOfTheProgram)
{
    static const QRegularExpression variable(QStringLiteral("\\bTABVAULT_[A-Z0-9_]+\\b"));
    static const QRegularExpression literal(QStringLiteral("\"(TABVAULT_[A-Z0-9_]+)\""));
    QMap<QString, QString> readBy; // variable -> where it was seen

    QDirIterator sources(QStringLiteral(TABVAULT_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        for (auto match = literal.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
            readBy.insert(match.next().captured(1), path);
    }
    for (const Command &command : commands) {
        const ProcessOutput help = runProgram(QStringLiteral(TABVAULT_BINARY), command.helpArguments);
        for (auto match = variable.globalMatch(help.out); match.hasNext();)
            readBy.insert(match.next().captured(0), QStringLiteral("`%1 --help`").arg(QLatin1String(command.name)));
    }
    ASSERT_FALSE(readBy.isEmpty()) << "found no TABVAULT_ variable in src/ nor in any usage text";

    const ManualPage page = ManualPage::read(manualSource);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    QSet<QString> described;
    for (const QStringList &tags : page.tags.value(QStringLiteral("ENVIRONMENT")))
        for (const QString &tag : tags)
            described.insert(tag.trimmed());
    for (auto it = readBy.cbegin(); it != readBy.cend(); ++it)
        EXPECT_TRUE(described.contains(it.key()))
                << it.key().toStdString() << " (seen in " << it.value().toStdString() << ") is not described in "
                << manualSource.toStdString() << ": add a .TP entry with '.B " << it.key().toStdString()
                << "' as its tag line under '.SH ENVIRONMENT'.";
}

// The page as man shows it: groff warns of unknown macros, bad escapes and
// lines it cannot set.
TEST(ManualPage, rendersWithoutWarnings)
{
    const ProcessOutput render = runProgram(QStringLiteral(TABVAULT_GROFF),
                                            {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"),
                                             QStringLiteral("-Tutf8"), QStringLiteral(TABVAULT_MANUAL_PAGE)});
    EXPECT_EQ(render.exitCode, 0) << render.err.toStdString();
    EXPECT_EQ(render.err, QString()) << "groff on " << TABVAULT_MANUAL_PAGE << ":\n" << render.err.toStdString();
}

// The installed page carries the version the program reports.
TEST(ManualPage, namesTheProgramsVersion)
{
    QFile file(QStringLiteral(TABVAULT_MANUAL_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << TABVAULT_MANUAL_PAGE;
    const QString heading = QString::fromUtf8(file.readAll()).section(QLatin1String("\n.TH "), 1, 1).section(u'\n', 0, 0);
    const ProcessOutput version = runProgram(QStringLiteral(TABVAULT_BINARY), {QStringLiteral("--version")});
    ASSERT_EQ(version.exitCode, 0) << version.err.toStdString();
    const QString number = version.out.trimmed().section(u' ', 1);
    ASSERT_FALSE(number.isEmpty()) << version.out.toStdString();
    EXPECT_TRUE(heading.contains(QStringLiteral("\"Tabvault %1\"").arg(number)))
            << "the page's .TH line '" << heading.toStdString() << "' does not carry version " << number.toStdString();
}

} // namespace
