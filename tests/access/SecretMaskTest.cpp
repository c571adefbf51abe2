// A secret in a text about to be shown: masked where it stands on its own,
// never letter by letter inside the text's other words, and always by the
// same mask whatever its length.
#include "connectivity/access/SecretMask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char *text;
    const char *secret;
    const char *shown;
};

class SecretMaskCases : public testing::TestWithParam<MaskCase> {};

TEST_P(SecretMaskCases, masksOnlyWhereTheSecretStandsAlone)
{
    const MaskCase c = GetParam();
    EXPECT_EQ(SecretMask::apply(QString::fromUtf8(c.text), QString::fromUtf8(c.secret)), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
        Texts, SecretMaskCases,
        testing::Values(
                // One letter of the server's words is no echo of the password.
                MaskCase{"Access denied for user 'sa'@'127.0.0.1' (using password: YES)", "o",
                         "Access denied for user 'sa'@'127.0.0.1' (using password: YES)"},
                MaskCase{"Login failed for user 'sa'.", "se", "Login failed for user 'sa'."},
                // An echo of the password, short or long, becomes the same mask.
                MaskCase{"bad PWD=o;", "o", "bad PWD=****;"},
                MaskCase{"bad PWD=correct-horse-battery;", "correct-horse-battery", "bad PWD=****;"},
                MaskCase{"user 'Hunter2' and again Hunter2", "Hunter2", "user '****' and again ****"},
                // Punctuation at the secret's edge cannot join a word.
                MaskCase{"x{p;w}x", "{p;w}", "x****x"},
                MaskCase{"pässwörd€ refused", "pässwörd€", "**** refused"},
                MaskCase{"nothing to hide", "", "nothing to hide"}));

} // namespace
