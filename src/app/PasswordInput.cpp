#include "app/PasswordInput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal as it was before echo went off, for a signal that ends the
// program while the password is being typed: the user's shell must not be
// left without echo.
int quietTerminal = -1;
termios savedTerminal{};

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreEchoAndEnd(int signal)
{
    if (quietTerminal >= 0) {
        ::tcsetattr(quietTerminal, TCSANOW, &savedTerminal);
        (void)!::write(quietTerminal, "\n", 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

QString PasswordInput::fromEnvironment(const char *variable)
{
    const char *value = std::getenv(variable);
    return value ? QString::fromLocal8Bit(value) : QString();
}

std::optional<QString> PasswordInput::ask(const QString &prompt)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;

    // Echo goes off before the prompt is shown, so that nothing typed in
    // answer to the prompt can ever appear on the screen.
    termios saved{};
    const bool isTerminal = ::tcgetattr(fd, &saved) == 0;
    struct sigaction previous[std::size(endingSignals)] {};
    if (isTerminal) {
        savedTerminal = saved;
        quietTerminal = fd;
        struct sigaction restore {};
        restore.sa_handler = restoreEchoAndEnd;
        sigemptyset(&restore.sa_mask);
        for (size_t i = 0; i < std::size(endingSignals); ++i)
            ::sigaction(endingSignals[i], &restore, &previous[i]);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QByteArray promptBytes = prompt.toLocal8Bit();
    (void)!::write(fd, promptBytes.constData(), size_t(promptBytes.size()));

    std::string line;
    char c;
    while (true) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;   // a signal that did not end the program: keep reading
        if (got != 1 || c == '\n')
            break;
        line.push_back(c);
    }
    if (isTerminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        for (size_t i = 0; i < std::size(endingSignals); ++i)
            ::sigaction(endingSignals[i], &previous[i], nullptr);
        quietTerminal = -1;
    }
    ::close(fd);
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}
