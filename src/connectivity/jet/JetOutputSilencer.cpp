#include "connectivity/jet/JetOutputSilencer.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A kept duplicate of one stream and the file it refers to.
struct SavedStream
{
    int target;           // 1 or 2
    int copy = -1;        // the duplicate, or -1
    dev_t device = 0;
    ino_t inode = 0;
    bool redirected = false;
};

int depth = 0;
int nullDevice = -1;
SavedStream streams[2] = {{STDOUT_FILENO}, {STDERR_FILENO}};

// Points the stream at /dev/null, first making sure the kept duplicate is of
// the file the stream refers to now. A closed stream is left alone.
void silence(SavedStream &stream)
{
    struct stat now;
    if (::fstat(stream.target, &now) != 0)
        return;
    if (stream.copy < 0 || now.st_dev != stream.device || now.st_ino != stream.inode) {
        if (stream.copy >= 0)
            ::close(stream.copy);
        stream.copy = ::fcntl(stream.target, F_DUPFD_CLOEXEC, 3);
        stream.device = now.st_dev;
        stream.inode = now.st_ino;
    }
    stream.redirected = stream.copy >= 0 && ::dup2(nullDevice, stream.target) >= 0;
}

} // namespace

JetOutputSilencer::JetOutputSilencer()
{
    if (depth++ > 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (nullDevice < 0)
        nullDevice = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullDevice < 0)
        return;
    for (SavedStream &stream : streams)
        silence(stream);
}

JetOutputSilencer::~JetOutputSilencer()
{
    if (--depth > 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    for (SavedStream &stream : streams) {
        if (stream.redirected)
            ::dup2(stream.copy, stream.target);
        stream.redirected = false;
    }
}
