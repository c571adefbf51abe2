// Encrypted Access 2007-2019 files through `tabvault tables` and `tabvault
// convert`, with the password in TABVAULT_SOURCE_PASSWORD: each converts value
// for value into a script of every dialect (SQL Server's judged by the strict
// checker) and straight into MariaDB, as the fixtures' README gives their rows
// (mdbtools cannot read them). A wrong, empty or missing password stops the
// run with exit 2 and one line, writes nothing and never shows the password.
#include "MariaDbClient.h"
#include "TabvaultProcess.h"

#include "tsqlcheck/TsqlCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

// Runs the command line tool on encrypted Access files and compares what it gives with rows
// written down here. Each entry of sources() becomes one parameter of the suite, and SetUp finds
// its file before a test body starts. Converted values are brought to one form, tab-separated
// lines in key order, whether they are cut out of a script by scriptRows or queried from MariaDB,
// so the same expected rows serve both. The refusal checks go through wrongPasswords and
// expectWrongPasswordRefusal, which hold the rules for a password that must not open the file.
struct EncryptedSource
{
    // It also goes into gtest's test name and the MariaDB database names, so it must be unique and
    // hold only ASCII letters, digits and underscores.
    const char *name;      // the test's name
    const char *file;      // under the fixtures folder
    const char *password;
    // Must be in lower case: the listing test lowers the tool's output before it compares, and the
    // MariaDB query takes the name as it stands.
    const char *table;     // the one user table, as the destination names it
    // Every row's values as the destination holds them, tab-separated, NULL
    // for a Null, in key order.
    QStringList rows;
};

// gtest finds this through the argument's namespace when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const EncryptedSource &source, std::ostream *out)
{
    *out << source.name;
}

const QList<EncryptedSource> &sources()
{
    static const QList<EncryptedSource> list = {
            {"agile_aes128_sha1", "db2007-enc.accdb", "Test123", "table1", {QStringLiteral("1\tfoo")}},
            {"rc4_cryptoapi", "encrypted/db2007-oldenc.accdb", "Test123", "table1", {QStringLiteral("1\tfoo")}},
            {"agile_aes256_sha512", "encrypted/db2013-enc.accdb", "1234", "customers",
             {QStringLiteral("1\tTest"), QStringLiteral("2\tTest2"), QStringLiteral("3\ta"), QStringLiteral("4\tNULL"),
              QStringLiteral("5\tc"), QStringLiteral("6\td"), QStringLiteral("7\tf")}},
    };
    return list;
}

std::string text(const QString &s)
{
    return s.toStdString();
}

// No value leaves the variable out, while an empty string sets it to nothing, so the tests can
// tell a missing password from an empty one.
QProcessEnvironment withPassword(const std::optional<QString> &password)
{
    QProcessEnvironment environment;
    if (password)
        environment.insert(QStringLiteral("TABVAULT_SOURCE_PASSWORD"), *password);
    return environment;
}

// The values of a script's row statement, "Insert into t [(columns)]
// values(...);", unquoted: N'x', E'x' and 'x' give x, NULL stays NULL. The
// values of these files hold no quote or comma.
QString rowValues(const QString &statement)
{
    const qsizetype open = statement.indexOf(QLatin1String(" values("));
    // The marker " values(" is 8 characters long. "Insert into customers values(4,NULL);" leaves
    // "4,NULL);", then loses its last two characters and ends as 4, a tab and NULL.
    QString list = statement.mid(open + 8);
    list.chop(list.endsWith(QLatin1String(");")) ? 2 : 0);
    QStringList values = list.split(u',');
    for (QString &value : values) {
        // The prefix has to go first, or the quote test below would not match: N'Test' becomes
        // 'Test', then Test.
        if (value.startsWith(QLatin1String("N'")) || value.startsWith(QLatin1String("E'")))
            value.remove(0, 1);
        if (value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
    }
    return values.join(u'\t');
}

// Keeps the order of the file, so the script itself must write its rows in key order to match. A
// file that cannot be opened gives no rows, which fails the comparison because each source expects
// at least one.
QStringList scriptRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("Insert into ")))
            rows.append(rowValues(line));
    return rows;
}

class EncryptedSourceConversion : public testing::TestWithParam<EncryptedSource>
{
protected:
    void SetUp() override
    {
        // Looked at before the single file, so that an absent folder is reported as such and not
        // as one missing fixture.
        if (TabvaultProcess::fixtureFiles().isEmpty())
            TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder is absent: " << text(TabvaultProcess::fixturesDir());
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely
        // on the folder and the file being there.
        ASSERT_TRUE(folder.isValid());
        file = TabvaultProcess::fixture(QString::fromLatin1(GetParam().file));
        ASSERT_TRUE(QFile::exists(file)) << text(file);
    }

    QString password() const { return QString::fromLatin1(GetParam().password); }

    // The passwords that must not open the file: none, empty, and near ones.
    QList<std::optional<QString>> wrongPasswords() const
    {
        // For "1234" these are no password, an empty one, "123", "12349" and "1234x". The added x
        // matters: lower-casing alone leaves a password of digits unchanged, and the right
        // password would then be expected to fail.
        return {std::nullopt, QString(), password().chopped(1), password() + u'9', password().toLower() + u'x'};
    }

    // The context is what the command puts before the message: nothing for tables, the "could not
    // open the source" opening for convert. Comparing the whole of stderr, with its one line end,
    // also proves that nothing else was printed.
    void expectWrongPasswordRefusal(const TabvaultResult &result, const std::optional<QString> &wrong,
                                    const QString &context) const
    {
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 2) << text(result.err);
        // Both values go into one arg call, so a percent sign in the path that the context carries
        // is not taken for a place marker.
        EXPECT_EQ(text(result.err), text(QStringLiteral("%1Not a valid password: the password of '%2' is wrong.\n")
                                                 .arg(context, file)));
        EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
        if (wrong && !wrong->isEmpty()) {
            // Stderr names the fixture's path, where a short password such as "123" may occur by
            // chance, so here it counts only with a quote right after it. Stdout must not hold it
            // at all.
            EXPECT_FALSE(result.err.contains(*wrong + u'\'')) << "the message shows the password";
            EXPECT_FALSE(result.out.contains(*wrong));
        }
    }

    // gtest builds a new fixture object for each test, so each starts with an empty folder, which
    // is deleted with its contents afterwards.
    QTemporaryDir folder;
    QString file;
};

TEST_P(EncryptedSourceConversion, tablesListsItsTableWithTheRightPassword)
{
    const TabvaultResult listed = TabvaultProcess::run({QStringLiteral("tables"), file}, withPassword(password()));
    EXPECT_EQ(listed.exitCode, 0) << text(listed.err);
    EXPECT_EQ(text(listed.err), "");
    EXPECT_EQ(listed.out.section(u':', 0, 0).toLower(), QString::fromLatin1(GetParam().table));
    // Everything after the first colon must be one number. A second listed table would make toInt
    // give 0, which no source expects, so this also checks that only one table is listed.
    EXPECT_EQ(listed.out.section(u':', 1).trimmed().toInt(), GetParam().rows.size());
    for (const std::optional<QString> &wrong : wrongPasswords()) {
        SCOPED_TRACE(text(wrong.value_or(QStringLiteral("<none>"))));
        expectWrongPasswordRefusal(TabvaultProcess::run({QStringLiteral("tables"), file}, withPassword(wrong)), wrong,
                                   QString());
    }
}

TEST_P(EncryptedSourceConversion, scriptOfEachDialectHoldsEveryValue)
{
    for (const QString &dialect :
         {QStringLiteral("mssql"), QStringLiteral("mysql"), QStringLiteral("postgresql"), QStringLiteral("sqlite")}) {
        SCOPED_TRACE(text(dialect));
        const QString dump = folder.filePath(dialect + QStringLiteral(".sql"));
        const TabvaultResult result = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--dump"), dump, QStringLiteral("--dialect"), dialect},
                withPassword(password()));
        // Fatal, because the checks below read the dump and would only repeat the failure of a run
        // that wrote none.
        ASSERT_EQ(result.exitCode, 0) << text(result.err) << text(result.out);
        EXPECT_EQ(text(result.err), "");
        EXPECT_EQ(text(scriptRows(dump).join(u'\n')), text(GetParam().rows.join(u'\n')));
        if (dialect == QLatin1String("mssql")) {
            const TsqlCheckResult check = TsqlCheck::checkFile(dump);
            EXPECT_TRUE(check.passed()) << text(check.output);
        }
    }
}

TEST_P(EncryptedSourceConversion, scriptRunRefusesEveryOtherPasswordAndWritesNothing)
{
    for (const std::optional<QString> &wrong : wrongPasswords()) {
        SCOPED_TRACE(text(wrong.value_or(QStringLiteral("<none>"))));
        const QString dump = folder.filePath(QStringLiteral("refused.sql"));
        const TabvaultResult result = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--dump"), dump}, withPassword(wrong));
        expectWrongPasswordRefusal(result, wrong,
                                   QStringLiteral("tabvault convert: could not open the source '%1': ").arg(file));
        // The folder is listed whole instead of looking for the dump alone, so a partial or
        // temporary file left beside it fails as well.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

TEST_P(EncryptedSourceConversion, mariaDbGetsEveryValueAndNothingWithAWrongPassword)
{
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server)
        TABVAULT_SKIP_UNLESS_CI() << text(MariaDbClient::skipReason());
    const QString table = QString::fromLatin1(GetParam().table);
    // Sorting by the first column, the key, gives the order of the expected rows. The lambda
    // returns a value, so it can use EXPECT but not ASSERT, which returns nothing.
    const auto rowsOf = [&](const QString &database) {
        QString error;
        const QStringList rows = server->query(QStringLiteral("SELECT * FROM %1.%2 ORDER BY 1")
                                                       .arg(MariaDbClient::identifier(database),
                                                            MariaDbClient::identifier(table)),
                                               &error);
        EXPECT_TRUE(error.isEmpty()) << text(error);
        return rows;
    };

    QProcessEnvironment environment = withPassword(password());
    environment.insert(server->passwordEnvironment());
    const QString direct = MariaDbClient::uniqueDatabase(QString::fromLatin1(GetParam().name));
    const TabvaultResult converted = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(direct)}, environment);
    ASSERT_EQ(converted.exitCode, 0) << text(converted.err) << text(converted.out);
    EXPECT_EQ(text(rowsOf(direct).join(u'\n')), text(GetParam().rows.join(u'\n')));

    // The MySQL script, loaded by the mariadb client, gives the same.
    const QString dump = folder.filePath(QStringLiteral("mysql.sql"));
    ASSERT_EQ(TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"), dump,
                                    QStringLiteral("--dialect"), QStringLiteral("mysql")},
                                   withPassword(password()))
                      .exitCode,
              0);
    const QString loaded = MariaDbClient::uniqueDatabase(QString::fromLatin1(GetParam().name) + QStringLiteral("_loaded"));
    QString error;
    // The script is loaded into a database that must exist already, unlike the direct conversion,
    // which is handed a name the test has not created.
    server->query(QStringLiteral("CREATE DATABASE %1").arg(MariaDbClient::identifier(loaded)), &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    ASSERT_TRUE(server->load(loaded, dump, &error)) << text(error);
    EXPECT_EQ(text(rowsOf(loaded).join(u'\n')), text(GetParam().rows.join(u'\n')));

    for (const std::optional<QString> &wrong : wrongPasswords()) {
        SCOPED_TRACE(text(wrong.value_or(QStringLiteral("<none>"))));
        QProcessEnvironment refusedEnvironment = withPassword(wrong);
        // The server's password stays right, so that only the source's password can be the cause
        // of the refusal.
        refusedEnvironment.insert(server->passwordEnvironment());
        const QString refused = MariaDbClient::uniqueDatabase(QString::fromLatin1(GetParam().name)
                                                              + QStringLiteral("_refused"));
        const TabvaultResult result = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(refused)},
                refusedEnvironment);
        expectWrongPasswordRefusal(result, wrong,
                                   QStringLiteral("tabvault convert: could not open the source '%1': ").arg(file));
        // No database of that name may exist, which shows that the source is opened before
        // anything is created on the server. An empty answer fails too, as it differs from the one
        // row "0".
        EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE "
                                               "schema_name = '%1'")
                                        .arg(refused)),
                  QStringList{QStringLiteral("0")});
    }
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(direct)));
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(loaded)));
}

INSTANTIATE_TEST_SUITE_P(EachScheme, EncryptedSourceConversion, testing::ValuesIn(sources()),
                         [](const testing::TestParamInfo<EncryptedSource> &info) { return std::string(info.param.name); });

} // namespace
