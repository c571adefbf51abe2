// How tabvault reads its first argument: a command, the usage or version, an
// Access file for the wizard (named as a file manager passes it), or a
// mistyped word that must open no window.
#include "app/MainArguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Action = MainArguments::Action;

struct Case
{
    const char *what;
    QStringList args;
    Action action;
    QString sourceFile;           // relative to the current folder
    QStringList commandArguments;
};

TEST(MainArguments, readsTheCommandOrTheFile)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    QFile plain(QStringLiteral("orders-backup"));   // an Access file without its suffix
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const Case cases[] = {
        {"nothing", {}, Action::Wizard, {}, {}},
        {"a .mdb that is not there yet", {QStringLiteral("nwind.mdb")}, Action::Wizard, QStringLiteral("nwind.mdb"), {}},
        {"an .ACCDB in capitals", {QStringLiteral("Sales.ACCDB")}, Action::Wizard, QStringLiteral("Sales.ACCDB"), {}},
        {"an existing file of another name", {QStringLiteral("orders-backup")}, Action::Wizard,
         QStringLiteral("orders-backup"), {}},
        {"a file named like a command, written as a path", {QStringLiteral("./tables")}, Action::Wizard,
         QStringLiteral("tables"), {}},
        {"tables", {QStringLiteral("tables"), QStringLiteral("x.mdb")}, Action::Tables, {}, {QStringLiteral("x.mdb")}},
        {"convert", {QStringLiteral("convert"), QStringLiteral("x.mdb"), QStringLiteral("--structure-only")},
         Action::Convert, {}, {QStringLiteral("x.mdb"), QStringLiteral("--structure-only")}},
        {"--help", {QStringLiteral("--help")}, Action::Help, {}, {}},
        {"-h", {QStringLiteral("-h")}, Action::Help, {}, {}},
        {"help", {QStringLiteral("help")}, Action::Help, {}, {}},
        {"--version", {QStringLiteral("--version")}, Action::Version, {}, {}},
        {"a mistyped command", {QStringLiteral("convrt"), QStringLiteral("x.mdb")}, Action::Refused, {}, {}},
        {"an unknown option", {QStringLiteral("--verbose")}, Action::Refused, {}, {}},
        {"an option-like .mdb", {QStringLiteral("-x.mdb")}, Action::Refused, {}, {}},
        {"two files", {QStringLiteral("a.mdb"), QStringLiteral("b.mdb")}, Action::Refused, {}, {}},
        {"a file and an option", {QStringLiteral("a.mdb"), QStringLiteral("--dump")}, Action::Refused, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MainArguments read = MainArguments::parse(c.args);
        EXPECT_EQ(read.action, c.action);
        const QString expectedFile = c.sourceFile.isEmpty() ? QString() : QDir(folder.path()).absoluteFilePath(c.sourceFile);
        EXPECT_EQ(read.sourceFile.toStdString(), expectedFile.toStdString());
        EXPECT_EQ(read.commandArguments, c.commandArguments);
        EXPECT_EQ(read.error.isEmpty(), c.action != Action::Refused) << read.error.toStdString();
    }
}

TEST(MainArguments, aRefusalSaysWhatWasWrong)
{
    EXPECT_EQ(MainArguments::parse({QStringLiteral("convrt")}).error,
              QStringLiteral("unknown command 'convrt'; see tabvault --help"));
    EXPECT_EQ(MainArguments::parse({QStringLiteral("a.mdb"), QStringLiteral("b.mdb")}).error,
              QStringLiteral("the wizard opens one Access file; 'b.mdb' follows 'a.mdb'"));
}

} // namespace
