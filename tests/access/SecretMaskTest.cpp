// The password in a driver's text about to be shown: masked where a quoted
// connection string holds it, by the same mask whatever its length, and
// nowhere else, so that no word of the server's own can give it away.
#include "connectivity/access/SecretMask.h"

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char *text;
    const char *secret;
    const char *shown;
};

class SecretMaskCases : public testing::TestWithParam<MaskCase> {};

TEST_P(SecretMaskCases, masksThePasswordKeysOfAConnectionStringOnly)
{
    const MaskCase c = GetParam();
    EXPECT_EQ(SecretMask::apply(QString::fromUtf8(c.text), QString::fromUtf8(c.secret)), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
        Texts, SecretMaskCases,
        testing::Values(
                // A password that is a piece or a word of the server's own
                // text: that text stays as written, since a mask in it would
                // point at the password.
                MaskCase{"Access denied for user 'sa'@'127.0.0.1' (using password: YES)", "o",
                         "Access denied for user 'sa'@'127.0.0.1' (using password: YES)"},
                MaskCase{"Access denied for user 'sa'@'127.0.0.1' (using password: YES)", "password",
                         "Access denied for user 'sa'@'127.0.0.1' (using password: YES)"},
                MaskCase{"Access denied for user 'sa'@'127.0.0.1' (using password: YES)", "YES",
                         "Access denied for user 'sa'@'127.0.0.1' (using password: YES)"},
                MaskCase{"Access denied for user 'sa'@'127.0.0.1' (using password: YES)", "sa",
                         "Access denied for user 'sa'@'127.0.0.1' (using password: YES)"},
                MaskCase{"Login failed for user 'sa'.", "se", "Login failed for user 'sa'."},
                MaskCase{"FATAL:  password authentication failed for user \"tv\"", "authentication",
                         "FATAL:  password authentication failed for user \"tv\""},
                // Outside a connection string, a text holding the password
                // cannot be told from one that only holds the same word.
                MaskCase{"user 'Hunter2' and again Hunter2", "Hunter2", "user 'Hunter2' and again Hunter2"},
                MaskCase{"x{p;w}x", "{p;w}", "x{p;w}x"},
                MaskCase{"Passwords=x; PWDS=y; XPWD=z", "x", "Passwords=x; PWDS=y; XPWD=z"},
                // An echoed connection string: short or long, the same mask.
                MaskCase{"bad PWD=o;", "o", "bad PWD=****;"},
                MaskCase{"bad PWD=correct-horse-battery;", "correct-horse-battery", "bad PWD=****;"},
                MaskCase{"bad PWD=;", "", "bad PWD=****;"},
                MaskCase{"DRIVER={FreeTDS};SERVER={h};UID={sa};PWD={for};TDS_Version=7.4;", "for",
                         "DRIVER={FreeTDS};SERVER={h};UID={sa};PWD=****;TDS_Version=7.4;"},
                // Each quoting ends where its parser ends the value: braces
                // with "}}" inside, FreeTDS's bare value with a brace, quotes
                // with a doubled quote or a backslash inside, any case of the
                // key, blanks around "=".
                MaskCase{"PWD={a}}b;c};UID=sa", "a}b;c", "PWD=****;UID=sa"},
                MaskCase{"PWD=a}b;UID=sa", "a}b", "PWD=****;UID=sa"},
                MaskCase{"pwd = {x y} and on", "x y", "pwd = **** and on"},
                MaskCase{"Data Source=h; User ID=sa; Password=\"a;\"\"b\"; more", "a;\"b",
                         "Data Source=h; User ID=sa; Password=****; more"},
                MaskCase{"host='h' password='p\\'w d' dbname='x'", "p'w d", "host='h' password=**** dbname='x'"},
                MaskCase{"Jet OLEDB:Database Password=Geheim;", "Geheim", "Jet OLEDB:Database Password=****;"},
                // Characters a pattern would read as its own: taken as they are.
                MaskCase{"PWD={.*$1\\(?};", ".*$1\\(?", "PWD=****;"},
                MaskCase{"PWD={pässwörd€} refused", "pässwörd€", "PWD=**** refused"},
                // Cut short: the value goes to the end of the text or its line.
                MaskCase{"PWD={abc", "abc", "PWD=****"},
                MaskCase{"PWD=abc\nnext line", "abc", "PWD=****\nnext line"},
                // A value echoed bare though it holds ";": masked as far as the password goes.
                MaskCase{"PWD=a;b;UID=sa", "a;b", "PWD=****;UID=sa"},
                MaskCase{"PWD={x}; then Password={y};", "x", "PWD=****; then Password=****;"},
                MaskCase{"nothing to hide", "", "nothing to hide"}),
                         [](const testing::TestParamInfo<MaskCase> &info) {
                             return TestParamName::of(std::string(info.param.secret) + " in " + info.param.text);
                         });

} // namespace
