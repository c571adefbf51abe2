#include "PseudoTerminal.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto patience = std::chrono::seconds(30);

} // namespace

PseudoTerminal::PseudoTerminal(const std::function<int()> &child)
{
    m_pid = ::forkpty(&m_master, nullptr, nullptr, nullptr);
    if (m_pid == 0)
        ::_exit(child());
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_pid > 0 && m_status < 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::readSome(int timeoutMs)
{
    pollfd ready{m_master, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0)
        return true;   // nothing yet
    char buffer[4096];
    const ssize_t got = ::read(m_master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0)
        return false;   // EIO: every process of the session closed the terminal
    m_screen.append(buffer, got);
    return true;
}

bool PseudoTerminal::readUntil(const QByteArray &text)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!m_screen.contains(text)) {
        if (std::chrono::steady_clock::now() > until || !readSome(100))
            return m_screen.contains(text);
    }
    return true;
}

void PseudoTerminal::type(const QByteArray &keys)
{
    (void)!::write(m_master, keys.constData(), size_t(keys.size()));
}

termios PseudoTerminal::settings() const
{
    // On the master side Linux answers with the settings of the child's side.
    termios now{};
    ::tcgetattr(m_master, &now);
    return now;
}

void PseudoTerminal::resize(unsigned short rows, unsigned short columns)
{
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ::ioctl(m_master, TIOCSWINSZ, &size);
}

bool PseudoTerminal::childIsReading() const
{
    // The system call the child sleeps in: its number first (0 is read on
    // x86-64), "running" when it is in none.
    QFile call(QStringLiteral("/proc/%1/syscall").arg(m_pid));
    if (call.open(QIODevice::ReadOnly)) {
        const QByteArray text = call.readAll();
        if (!text.isEmpty())
            return text.startsWith("0 ");
    }
    QFile channel(QStringLiteral("/proc/%1/wchan").arg(m_pid));
    if (!channel.open(QIODevice::ReadOnly))
        return false;
    const QByteArray where = channel.readAll();
    return where == "n_tty_read" || where == "wait_woken";
}

bool PseudoTerminal::waitUntilReading()
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            return false;
        if (childIsReading())
            return true;
        readSome(1);
    }
    return false;
}

int PseudoTerminal::wait()
{
    const auto until = std::chrono::steady_clock::now() + patience;
    bool open = true;
    while (m_status < 0) {
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            break;
        if (std::chrono::steady_clock::now() > until) {
            // A child that waits for ever (for a key it will never get) is
            // ended; closing the terminal then hangs up whatever it started.
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &m_status, 0);
            return -1;
        }
        if (open)
            open = readSome(100);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What the child wrote last is still to be read.
    while (open) {
        pollfd ready{m_master, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0)
            break;
        open = readSome(0);
    }
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
}
