/*
 * Checks that connection strings of the form key=value;key=value are read and written alike: a
 * table of inputs goes through parse and value, and what quoteValue gives is put back into a
 * string and parsed again. The cases hold that keys match in any case, that blanks around a bare
 * key or value are dropped, and that a quoted value may hold semicolons, doubled quotes and outer
 * blanks.
 */
#include "connectivity/access/ConnectionText.h"

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *text;
    const char *key;
    const char *expected;
};

class ConnectionTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ConnectionTextParse, readsTheValueOfAKey)
{
    const ParseCase &c = GetParam();
    const ConnectionText text = ConnectionText::parse(QString::fromUtf8(c.text));
    // A key that is absent and a key with nothing after its "=" both read as an empty string, so
    // the cases expecting "" cannot tell the two apart.
    EXPECT_EQ(text.value(QString::fromUtf8(c.key)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ConnectionTextParse,
        testing::Values(
                ParseCase{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\a b.mdb", "Data Source", "c:\\a b.mdb"},
                ParseCase{"Provider = sqloledb; Data Source=local,1433; User ID=sa; Password=;", "provider", "sqloledb"},
                ParseCase{"Provider = sqloledb; Data Source=local,1433; User ID=sa; Password=;", "user id", "sa"},
                ParseCase{"Provider = sqloledb; Data Source=local,1433; User ID=sa; Password=;", "Password", ""},
                ParseCase{"Data Source=\"a;b\"\"c\";Provider=x", "Data Source", "a;b\"c"},
                ParseCase{"Data Source=' x ';Provider=x", "Data Source", " x "},
                ParseCase{"Jet OLEDB:Database Password=ucanaccess", "JET OLEDB:DATABASE PASSWORD", "ucanaccess"},
                ParseCase{"Provider=x", "Data Source", ""}),
                         [](const testing::TestParamInfo<ParseCase> &info) {
                             return TestParamName::of(std::string(info.param.key) + " is " + (*info.param.expected ? info.param.expected : "nothing"));
                         });

TEST(ConnectionTextQuote, plainValuesStandAsTheyAre)
{
    EXPECT_EQ(ConnectionText::quoteValue(QStringLiteral("c:\\data\\nwind.mdb")), QStringLiteral("c:\\data\\nwind.mdb"));
    EXPECT_EQ(ConnectionText::quoteValue(QString()), QString());
}

TEST(ConnectionTextQuote, everyQuotedValueReadsBackUnchanged)
{
    // Each value holds something a bare value could not keep: a separator, a quote or outer
    // blanks. Unquoted, the last one would end the password at "pw" and bring in a second Provider
    // key.
    for (const QString &value : {QStringLiteral("a;b"), QStringLiteral("it's"), QStringLiteral("say \"x\""),
                                 QStringLiteral(" "), QStringLiteral(" lead"), QStringLiteral("pw;Provider=evil")}) {
        const QString text = QStringLiteral("Provider=p;Password=") + ConnectionText::quoteValue(value) + QStringLiteral(";User ID=u");
        const ConnectionText parsed = ConnectionText::parse(text);
        EXPECT_EQ(parsed.value(QStringLiteral("Password")), value) << text.toStdString();
        // The neighbours on both sides are read too, since a quote closed too early or too late
        // would spill into them.
        EXPECT_EQ(parsed.provider(), QStringLiteral("p"));
        EXPECT_EQ(parsed.value(QStringLiteral("User ID")), QStringLiteral("u"));
    }
}

} // namespace
