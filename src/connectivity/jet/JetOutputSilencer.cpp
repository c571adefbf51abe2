#include "connectivity/jet/JetOutputSilencer.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int depth = 0;
int nullDevice = -1;
int saved[2] = {-1, -1};
const int silenced[2] = {STDOUT_FILENO, STDERR_FILENO};

} // namespace

JetOutputSilencer::JetOutputSilencer()
{
    if (depth++ > 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    // /dev/null stays open for the life of the process. The streams are saved
    // anew each time, so that whatever fd 1 and 2 are when a call starts (a
    // terminal, a pipe, a test's capture) is what they are again afterwards.
    if (nullDevice < 0)
        nullDevice = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullDevice < 0)
        return;
    for (int i = 0; i < 2; ++i) {
        saved[i] = ::fcntl(silenced[i], F_DUPFD_CLOEXEC, 3);
        if (saved[i] >= 0)
            ::dup2(nullDevice, silenced[i]);
    }
}

JetOutputSilencer::~JetOutputSilencer()
{
    if (--depth > 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 2; ++i) {
        if (saved[i] >= 0) {
            ::dup2(saved[i], silenced[i]);
            ::close(saved[i]);
            saved[i] = -1;
        }
    }
}
