// How outside values enter the ODBC connection string for SQL Server, which
// driver is chosen, and how a "Data Source" names its server; no server
// needed.
#include "QtPrinting.h"

#include "connectivity/access/DbError.h"
#include "connectivity/qtsql/ServerAddress.h"
#include "connectivity/sqlserver/OdbcConnectionString.h"
#include "connectivity/sqlserver/SqlServerOdbcDriver.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

using Quoting = OdbcConnectionString::Quoting;

// One value with the text expected from each of the two ways of quoting. An empty value is no
// refusal: it is written as "{}".
struct QuoteCase
{
    QString value;
    QString standard;   // the ODBC rule
    QString freeTds;    // empty: refused
};

TEST(OdbcConnectionString, valuesAreWrittenSoBothParsersReadThemWhole)
{
    // The standard form puts the value in braces and doubles each closing brace, so "end}" becomes
    // "{end}}}"; an opening brace stays single. The FreeTDS form does not double: a value with a
    // closing brace is written bare, as in "a}b=c". Bare text cannot carry a semicolon, an opening
    // brace at the start or a leading blank, so a closing brace together with one of these is
    // refused.
    const QList<QuoteCase> cases = {
        {"sa", "{sa}", "{sa}"},
        {"", "{}", "{}"},
        {"a;b=c", "{a;b=c}", "{a;b=c}"},
        {" blank ", "{ blank }", "{ blank }"},
        {"{open", "{{open}", "{{open}"},
        {"p\"w'd", "{p\"w'd}", "{p\"w'd}"},
        {"a}b", "{a}}b}", "a}b"},
        {"end}", "{end}}}", "end}"},
        {"a}b=c", "{a}}b=c}", "a}b=c"},
        {"a};DRIVER=x", "{a}};DRIVER=x}", ""},
        {"a}b;c", "{a}}b;c}", ""},
        {"{a}", "{{a}}}", ""},
        {" a}", "{ a}}}", ""},
    };
    for (const QuoteCase &c : cases) {
        EXPECT_EQ(OdbcConnectionString::quote(c.value, Quoting::Standard, "it"), c.standard) << c.value.toStdString();
        if (c.freeTds.isEmpty())
            EXPECT_THROW(OdbcConnectionString::quote(c.value, Quoting::FreeTds, "it"), DbError) << c.value.toStdString();
        else
            EXPECT_EQ(OdbcConnectionString::quote(c.value, Quoting::FreeTds, "it"), c.freeTds) << c.value.toStdString();
    }
}

TEST(OdbcConnectionString, aRefusalNamesTheValueButDoesNotShowIt)
{
    try {
        // The closing brace rules out the braces and the semicolon rules out bare text, so FreeTDS
        // quoting has no form left for this value. The third argument is the name that the error
        // uses.
        OdbcConnectionString::quote(QStringLiteral("s3cr}t;x"), Quoting::FreeTds, QStringLiteral("the password"));
        FAIL() << "accepted";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("the password"))) << error.what();
        EXPECT_FALSE(error.description().contains(QStringLiteral("s3cr"))) << error.what();
    }
}

TEST(SqlServerOdbcDriver, connectionStringsPerDriver)
{
    const SqlServerOdbcDriver freeTds = *SqlServerOdbcDriver::choose({{"FreeTDS", {"Driver=libtdsodbc.so"}}}, QString());
    // FreeTDS gets the port under a key of its own, and that key is left out when there is no
    // port.
    EXPECT_EQ(freeTds.connectionString("127.0.0.1", 1433, "sa", "pw"),
              "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT=1433;TDS_Version=7.4;ClientCharset=UTF-8;UID={sa};PWD={pw};");
    EXPECT_EQ(freeTds.connectionString("db", std::nullopt, "sa", ""),
              "DRIVER={FreeTDS};SERVER={db};TDS_Version=7.4;ClientCharset=UTF-8;UID={sa};PWD={};");

    const SqlServerOdbcDriver microsoft =
            *SqlServerOdbcDriver::choose({{"ODBC Driver 18 for SQL Server", {}}}, QString());
    // Here the port follows the host after a comma inside the SERVER value, and the closing brace
    // in the password is doubled by the standard rule.
    EXPECT_EQ(microsoft.connectionString("db", 1433, "sa", "p}w"),
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER={db,1433};UID={sa};PWD={p}}w};");
}

// Each registered driver is a name with its "key=value" lines. libraryExists decides whether
// choose is given the path of a real file as its last resort.
struct ChoiceCase
{
    const char *caseName;
    QList<SqlServerOdbcDriver::Registered> registered;
    bool libraryExists;
    QString expected;   // empty: none
    bool freeTds;
};

TEST(SqlServerOdbcDriver, prefersMicrosoftsNewestThenFreeTds)
{
    // Any existing file will do, since this test never loads it. It has to be opened first,
    // because QTemporaryFile creates the file and settles its name at that point.
    QTemporaryFile library;
    ASSERT_TRUE(library.open());
    // The library file exists in every case but the last, so the earlier ones also show that a
    // registered driver goes before it. A driver counts as FreeTDS by its name, or by
    // libtdsodbc.so in its Driver line whatever its name is. When the bare file is chosen, its
    // path takes the place of the driver's name.
    const QList<ChoiceCase> cases = {
        {"newestMicrosoftFirst",
         {{"FreeTDS", {"Driver=libtdsodbc.so"}}, {"ODBC Driver 17 for SQL Server", {}}, {"ODBC Driver 18 for SQL Server", {}}},
         true, "ODBC Driver 18 for SQL Server", false},
        {"olderMicrosoftOverFreeTds",
         {{"FreeTDS", {"Driver=libtdsodbc.so"}}, {"ODBC Driver 17 for SQL Server", {}}}, true,
         "ODBC Driver 17 for SQL Server", false},
        {"freeTdsByName", {{"MDBTools", {"Driver=libmdbodbc.so"}}, {"FreeTDS", {}}}, true, "FreeTDS", true},
        {"freeTdsByLibrary", {{"SQL Server (TDS)", {"Description=x", "Driver=/usr/lib/odbc/libtdsodbc.so"}}}, true,
         "SQL Server (TDS)", true},
        {"libraryFileWhenNothingIsRegistered", {{"MDBTools", {"Driver=libmdbodbc.so"}}}, true, library.fileName(), true},
        {"none", {}, false, "", false},
    };
    for (const ChoiceCase &c : cases) {
        const std::optional<SqlServerOdbcDriver> chosen =
                SqlServerOdbcDriver::choose(c.registered, c.libraryExists ? library.fileName() : QStringLiteral("/nonexistent/libtdsodbc.so"));
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(chosen.has_value()) << c.caseName;
            continue;
        }
        ASSERT_TRUE(chosen.has_value()) << c.caseName;
        EXPECT_EQ(chosen->driver(), c.expected) << c.caseName;
        EXPECT_EQ(chosen->isFreeTds(), c.freeTds) << c.caseName;
    }
}

// Depends on the drivers registered on the machine: without a usable one this test fails and does
// not skip.
TEST(SqlServerOdbcDriver, thisMachineHasOne)
{
    // Debian's tdsodbc package is part of the set-up.
    EXPECT_NO_THROW(SqlServerOdbcDriver::find());
}

// An empty host means that parse must throw; the port is then not looked at. Otherwise an absent
// port means that the text gave none.
struct AddressCase
{
    QString dataSource;
    QString tcpHost;    // empty: refused
    std::optional<int> port;
};

TEST(ServerAddress, readsHostAndPort)
{
    const QList<AddressCase> cases = {
        {"local,1433", "127.0.0.1", 1433},
        {"(local),1433", "127.0.0.1", 1433},
        {".,1433", "127.0.0.1", 1433},
        {"(LOCAL)", "127.0.0.1", std::nullopt},
        {"db.example.org,14330", "db.example.org", 14330},
        {"db,", "db", std::nullopt},
        {"host\\SQLEXPRESS,1433", "host\\SQLEXPRESS", 1433},
        {"localhost,3306", "localhost", 3306},
        {",1433", "", std::nullopt},
        {"db,-1", "", std::nullopt},
        {"db,0", "", std::nullopt},
        {"db,65536", "", std::nullopt},
        {"db,14x", "", std::nullopt},
    };
    for (const AddressCase &c : cases) {
        if (c.tcpHost.isEmpty()) {
            EXPECT_THROW(ServerAddress::parse(c.dataSource), DbError) << c.dataSource.toStdString();
            continue;
        }
        const ServerAddress address = ServerAddress::parse(c.dataSource);
        EXPECT_EQ(address.tcpHost(), c.tcpHost) << c.dataSource.toStdString();
        EXPECT_EQ(address.port(), c.port) << c.dataSource.toStdString();
    }
}

} // namespace
