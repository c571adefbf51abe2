// A test that cannot find its fixture files, its test server or the tools
// that setup.sh installs skips on a developer's machine, where that is a
// choice, but fails under CI (the CI variable set), where it would otherwise
// let a run that tested nothing pass as green.
//
//   GoogleTest:  if (!found) TABVAULT_SKIP_UNLESS_CI() << "why";
//   Qt Test:     if (!found) TABVAULT_QSKIP_UNLESS_CI("why");
#pragma once

#include <QtGlobal>

namespace RequiredInCi {

inline bool active()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

} // namespace RequiredInCi

// A skip, or under CI a fatal failure; the message streamed after it is the
// reason either way. Returns from the test (or its SetUp) like GTEST_SKIP.
#define TABVAULT_SKIP_UNLESS_CI()                                                                              \
    return ::testing::internal::AssertHelper(RequiredInCi::active() ? ::testing::TestPartResult::kFatalFailure \
                                                                    : ::testing::TestPartResult::kSkip,        \
                                             __FILE__, __LINE__,                                               \
                                             RequiredInCi::active() ? "required under CI but missing"          \
                                                                    : "Skipped")                               \
            = ::testing::Message()

#define TABVAULT_QSKIP_UNLESS_CI(message)                                                                      \
    do {                                                                                                       \
        if (RequiredInCi::active())                                                                            \
            QFAIL(message);                                                                                    \
        QSKIP(message);                                                                                        \
    } while (false)
