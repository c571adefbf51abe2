// A pseudo-terminal that a child process has for its controlling terminal,
// as a program run in a terminal window has: the test reads what the
// terminal shows, types on it, resizes it, looks at its settings, and sees
// when the child waits in read(2) for a key.
#pragma once

#include <QByteArray>
#include <functional>
#include <sys/types.h>
#include <termios.h>

class PseudoTerminal
{
public:
    // Forks; the child runs child() as the leader of a session of its own,
    // with the terminal as controlling terminal, stdin, stdout and stderr,
    // and ends with the status child() returns.
    explicit PseudoTerminal(const std::function<int()> &child);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool started() const { return m_pid > 0; }
    // Reads what the terminal shows until that holds text; false when the
    // child closed the terminal first, or half a minute went by.
    bool readUntil(const QByteArray &text);
    // Everything the terminal has shown so far.
    const QByteArray &screen() const { return m_screen; }
    void type(const QByteArray &keys);
    termios settings() const;
    // A new window size: the terminal sends its foreground processes SIGWINCH.
    void resize(unsigned short rows, unsigned short columns);
    // Waits until the child sleeps in read(2); false when it ends first, or
    // half a minute went by.
    bool waitUntilReading();
    // Reads what is left on the terminal and waits for the child: its exit
    // status, or 128 and the signal that ended it; -1 when it had not ended
    // after half a minute, and was killed.
    int wait();

private:
    bool readSome(int timeoutMs);
    bool childIsReading() const;

    int m_master = -1;
    pid_t m_pid = -1;
    int m_status = -1;
    QByteArray m_screen;
};
