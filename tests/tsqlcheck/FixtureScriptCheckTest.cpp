// Every Access fixture, the top folder, kinds/ and encrypted/, through
// `tabvault convert --dialect mssql --dump`: the script must be one that SQL
// Server runs as it stands, which the strict checker judges statement by
// statement and literal by literal.
#include "tsqlcheck/TsqlCheck.h"

#include "RequiredInCi.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct FixtureFacts
{
    const char *file;
    const char *password;     // its database password
    bool unreadable;          // the reader cannot decrypt it: the run must not start
    bool withoutUserTables;   // the script is empty
};

const FixtureFacts knownFixtures[] = {
    {"password.mdb", "ucanaccess", false, true},
    {"db2007-enc.accdb", "Test123", false, false},
    {"db2007-oldenc.accdb", "Test123", false, false},
    {"db2013-enc.accdb", "1234", false, false},
};

FixtureFacts factsOf(const QString &relativePath)
{
    const QString fileName = QFileInfo(relativePath).fileName();
    for (const FixtureFacts &facts : knownFixtures) {
        if (fileName == QLatin1String(facts.file))
            return facts;
    }
    return {"", "", false, false};
}

QString fixturesDir()
{
    return QStringLiteral(TABVAULT_FIXTURES_DIR);
}

// The fixture files relative to the fixtures folder, the top folder first.
std::vector<std::string> fixtureFiles()
{
    std::vector<std::string> files;
    for (const QString &sub : {QString(), QStringLiteral("kinds"), QStringLiteral("encrypted")}) {
        const QDir dir(QDir(fixturesDir()).filePath(sub));
        if (!dir.exists())
            continue;
        for (const QString &name :
             dir.entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files, QDir::Name))
            files.push_back((sub.isEmpty() ? name : sub + QLatin1Char('/') + name).toStdString());
    }
    return files;
}

std::string testName(const std::string &file)
{
    std::string name;
    for (const char c : file)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class FixtureScriptCheck : public testing::TestWithParam<std::string> {};

TEST_P(FixtureScriptCheck, sqlServerScriptPassesTheStrictChecker)
{
    if (GetParam().empty()) {
        const std::string absent = "the Access fixtures folder is absent: " + fixturesDir().toStdString();
        TABVAULT_SKIP_UNLESS_CI() << absent;
    }
    const QString relative = QString::fromStdString(GetParam());
    const FixtureFacts facts = factsOf(relative);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("script.sql"));

    QProcess tabvault;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TABVAULT_SERVER_PASSWORD"));
    environment.insert(QStringLiteral("TABVAULT_SOURCE_PASSWORD"), QString::fromLatin1(facts.password));
    tabvault.setProcessEnvironment(environment);
    tabvault.start(QStringLiteral(TABVAULT_BINARY),
                   {QStringLiteral("convert"), QDir(fixturesDir()).filePath(relative), QStringLiteral("--dialect"),
                    QStringLiteral("mssql"), QStringLiteral("--dump"), script});
    ASSERT_TRUE(tabvault.waitForFinished(300000));
    const QString log = QString::fromUtf8(tabvault.readAllStandardOutput() + tabvault.readAllStandardError());
    ASSERT_EQ(tabvault.exitStatus(), QProcess::NormalExit) << log.toStdString();
    if (facts.unreadable) {
        EXPECT_EQ(tabvault.exitCode(), 2) << log.toStdString();
        return;
    }
    // Tables that lose something fail the run (1), which must still leave a
    // whole script behind; a run that could not start is no script at all.
    ASSERT_TRUE(tabvault.exitCode() == 0 || tabvault.exitCode() == 1) << log.toStdString();
    if (facts.withoutUserTables) {
        EXPECT_EQ(QFileInfo(script).size(), 0) << log.toStdString();
        return;
    }
    const TsqlCheckResult check = TsqlCheck::checkFile(script);
    EXPECT_TRUE(check.passed()) << check.output.toStdString() << "\nthe run's log:\n" << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureScriptCheck,
                         testing::ValuesIn([] {
                             std::vector<std::string> files = fixtureFiles();
                             return files.empty() ? std::vector<std::string>{std::string()} : files;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param.empty() ? std::string("absent") : testName(info.param);
                         });

} // namespace
