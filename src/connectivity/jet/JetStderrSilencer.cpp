#include "connectivity/jet/JetStderrSilencer.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int depth = 0;
int savedStderr = -1;
int nullDevice = -1;

} // namespace

JetStderrSilencer::JetStderrSilencer()
{
    if (depth++ > 0)
        return;
    std::fflush(stderr);
    // /dev/null stays open for the life of the process. The current stderr is
    // saved anew each time, so that whatever fd 2 is when a call starts (a
    // terminal, a pipe, a test's capture) is what it is again afterwards.
    if (nullDevice < 0)
        nullDevice = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (nullDevice >= 0 && savedStderr >= 0)
        ::dup2(nullDevice, STDERR_FILENO);
}

JetStderrSilencer::~JetStderrSilencer()
{
    if (--depth > 0)
        return;
    std::fflush(stderr);
    if (savedStderr >= 0) {
        if (nullDevice >= 0)
            ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
        savedStderr = -1;
    }
}
