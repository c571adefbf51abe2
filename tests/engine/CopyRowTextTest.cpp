// The COPY line of a row is read back from its insert statement's literals:
// each form the PostgreSQL dialect writes, and the forms that make the row go
// as its insert statement instead.
#include "engine/rows/CopyRowText.h"

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

struct CopyCase
{
    const char *values;   // between "values(" and ");"
    const char *line;     // nullptr: no copy line
};

class CopyRowLine : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyRowLine, isTheRowOfTheLiterals)
{
    QString out = QStringLiteral("earlier\n");
    const bool made = CopyRowText::append(out, QString::fromUtf8(GetParam().values));
    if (!GetParam().line) {
        EXPECT_FALSE(made);
        EXPECT_EQ(out, QStringLiteral("earlier\n"));
        return;
    }
    EXPECT_TRUE(made);
    EXPECT_EQ(out.toStdString(), std::string("earlier\n") + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
        Literals, CopyRowLine,
        testing::Values(CopyCase{"'1','O''Brien',NULL", "1\tO'Brien\t\\N\n"},
                        CopyCase{"'2',E'a\\r\\nb\\\\c'", "2\ta\\r\\nb\\\\c\n"},
                        CopyCase{"'3','tab\there','back\\slash'", "3\ttab\\there\tback\\\\slash\n"},
                        CopyCase{"E'\\\\x00FF'", "\\\\x00FF\n"},
                        CopyCase{"'','',''", "\t\t\n"},
                        CopyCase{"'2009-03-05 14:30:00','1'", "2009-03-05 14:30:00\t1\n"},
                        CopyCase{"'4',CAST('a' AS text)||chr(10)", nullptr},
                        CopyCase{"'5',E'\\u0041'", nullptr},
                        CopyCase{"'6','unclosed", nullptr},
                        CopyCase{"'7' '8'", nullptr}),
                         [](const testing::TestParamInfo<CopyCase> &info) { return TestParamName::of(info.param.values); });

} // namespace
