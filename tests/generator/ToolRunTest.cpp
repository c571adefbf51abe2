// The tool-running helper the comparisons with mdbtools stand on: a tool that
// did not start or did not finish fails the test with the reason and is never
// taken as one that printed nothing and exited 0.
#include "ToolRun.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ToolRun, aToolThatDoesNotStartFailsTheTestAndHasNoExitCode)
{
    ToolRun run;
    EXPECT_NONFATAL_FAILURE(run = runTool(QStringLiteral("tabvault-test-no-such-tool"), {QStringLiteral("x")}),
                            "tabvault-test-no-such-tool x did not start");
    EXPECT_FALSE(run.ran());
    EXPECT_EQ(run.exitCode, -1);
}

TEST(ToolRun, aToolThatDoesNotFinishInTimeFailsTheTestAndIsEnded)
{
    ToolRun run;
    EXPECT_NONFATAL_FAILURE(run = runTool(QStringLiteral("sleep"), {QStringLiteral("30")}, 300),
                            "sleep 30 did not finish within 0.3 s");
    EXPECT_FALSE(run.ran());
    EXPECT_EQ(run.exitCode, -1);
}

TEST(ToolRun, aToolThatRanGivesItsExitCodeAndItsOutput)
{
    const ToolRun run = runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 12; printf no >&2; exit 3")});
    EXPECT_TRUE(run.ran()) << run.failure.toStdString();
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, QStringLiteral("12"));
    EXPECT_EQ(run.err, QStringLiteral("no"));
}
