// The one lexer of Access SQL, which saved queries, defaults and validation
// rules are all read through: each text as its pieces, or the fault that
// refuses it.
#include "engine/accesssql/AccessSqlScanner.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

// Runs a table of Access SQL texts through AccessSqlScanner::scanStrictly, one parameterised test
// per row. A row either lists the pieces the scan must return or names the fault it must report,
// and an empty pieces field is what selects the second kind. For accepted texts each piece is
// spelled again and joined with '|', so one string comparison checks the number, order and content
// of the pieces.
struct LexerCase
{
    const char *name;
    std::string_view access; // may hold a NUL
    std::string_view pieces; // the pieces spelled again, between |; empty: refused
    // Must be set wherever pieces is empty, because the refusal branch reads it; rows with pieces
    // leave it null.
    const char *fault;  // why it is refused
};

const LexerCase lexerCases[] = {
        {"bracketedNamesAndQualifiers", "[a b].c"sv, "[a b]|.|c"sv, nullptr},
        {"doubledQuotesInTexts", "\"x\"\"y\" & 'it''s'"sv, "\"x\"\"y\"|&|\"it's\""sv, nullptr},
        {"aDateIsTrimmed", "# 1/2/2003 #"sv, "#1/2/2003#"sv, nullptr},
        {"numbersWithTheirExponentAndLeadingDot", "1E5 + .5 - 2.5e-3"sv, "1E5|+|.5|-|2.5e-3"sv, nullptr},
        {"aDotAfterANameIsNoNumber", "t.a"sv, "t|.|a"sv, nullptr},
        {"twoCharacterComparisons", "a<=b<>c>=d"sv, "a|<=|b|<>|c|>=|d"sv, nullptr},
        {"aSemicolonIsAPieceOfItsOwn", "\"a;b\"; DROP"sv, "\"a;b\"|;|DROP"sv, nullptr},
        {"commentsAreOperatorsNotComments", "a -- x /* y */"sv, "a|-|-|x|/|*|y|*|/"sv, nullptr},
        {"backslashAndCaret", "a \\ b ^ c"sv, "a|\\|b|^|c"sv, nullptr},
        {"aNulInATextIsPartOfIt", "\"a\0b\""sv, "\"a\0b\""sv, nullptr},
        {"aNumberRunningIntoAName", "12abc"sv, ""sv, "a number runs into a name"},
        {"anUnclosedBracket", "[a"sv, ""sv, "a name's bracket is not closed"},
        {"anUnclosedText", "\"abc"sv, ""sv, "a text is not closed"},
        {"anUnclosedDate", "#1/2/2003"sv, ""sv, "a date is not closed"},
        {"aFormReference", "[Forms]![Orders]"sv, ""sv, "a reference to a form or report (!)"},
        {"aNulBetweenPieces", "a\0b"sv, ""sv, "the character '"},
        {"aCharacterOfNoMeaning", "a ? b"sv, ""sv, "the character '?'"},
        {"aBackQuote", "a ` b"sv, ""sv, "the character '`'"},
};

class Lexer : public testing::TestWithParam<LexerCase>
{
};

TEST_P(Lexer, readsPiecesOrNamesTheFault)
{
    const LexerCase &c = GetParam();
    // Passes the view's size along, since converting from a bare char pointer would stop at the
    // first NUL and shorten the rows that hold one.
    const auto text = [](std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); };
    QString why;
    const QList<AccessSqlScanner::Piece> pieces = AccessSqlScanner::scanStrictly(text(c.access), &why);
    if (!c.pieces.empty()) {
        EXPECT_EQ(why.toStdString(), "");
        QStringList spelled;
        for (const AccessSqlScanner::Piece &piece : pieces)
            spelled.append(piece.spelling());
        // The spelling is normalised, not copied from the source: 'it''s' is expected back as
        // "it's" in double quotes, and # 1/2/2003 # without its blanks.
        EXPECT_EQ(spelled.join(u'|'), text(c.pieces));
    } else {
        // A part of the message is enough, so the NUL row gives only the words up to the opening
        // quote.
        EXPECT_NE(why.indexOf(QString::fromUtf8(c.fault)), -1) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Lexer, testing::ValuesIn(lexerCases),
                         [](const testing::TestParamInfo<LexerCase> &info) { return std::string(info.param.name); });

} // namespace
