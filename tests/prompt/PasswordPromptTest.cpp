// The password prompt on a real terminal: the echo is off before the prompt
// shows, so that no key typed in answer to it can appear; and a signal the
// program catches while the user types (the window resized) does not end the
// read with half a password.
#include "PseudoTerminal.h"

#include "app/PasswordInput.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "RequiredInCi.h"

extern char **environ;

namespace {

const QByteArray stoppedMark = "[the program stopped at its first change of the terminal]";
const QByteArray neverStopped = "[the program never changed the terminal]";

// Pointers into strings that outlive a fork, for execve.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> list;
    for (std::string &s : strings)
        list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

// tabvault convert asks for the source's password. It runs as a job in the
// background of its terminal, where its first change of the terminal's
// settings stops it (SIGTTOU) before the change is made, while its writes
// go through. Stopped there, the session's leader (a shell, as it were)
// marks the screen, brings the job to the foreground and lets it go on: a
// prompt written before echo went off stands on the screen before the mark.
TEST(PasswordPrompt, echoIsOffBeforeThePromptShows)
{
    const QString source = QStringLiteral(TABVAULT_FIXTURES_DIR "/password.mdb");
    if (!QFile::exists(source))
        TABVAULT_SKIP_UNLESS_CI() << "no password.mdb in " << TABVAULT_FIXTURES_DIR;
    QTemporaryDir folder;
    std::vector<std::string> args{TABVAULT_BINARY, "convert", source.toStdString(), "--ask-password", "--dump",
                                  folder.filePath(QStringLiteral("out.sql")).toStdString()};
    std::vector<std::string> variables;
    for (char **v = environ; *v; ++v)
        if (std::strncmp(*v, "TABVAULT_SOURCE_PASSWORD=", 25) != 0 && std::strncmp(*v, "TABVAULT_SERVER_PASSWORD=", 25) != 0)
            variables.emplace_back(*v);
    std::vector<char *> argv = pointers(args);
    std::vector<char *> envp = pointers(variables);

    // Between fork and exec only calls that are safe there.
    PseudoTerminal terminal([&]() -> int {
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::setpgid(job, job);
        int status = 0;
        ::waitpid(job, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            (void)!::write(STDOUT_FILENO, stoppedMark.constData(), size_t(stoppedMark.size()));
            ::tcsetpgrp(STDIN_FILENO, job);
            ::kill(job, SIGCONT);
            ::waitpid(job, &status, 0);
        } else {
            (void)!::write(STDOUT_FILENO, neverStopped.constData(), size_t(neverStopped.size()));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    });
    ASSERT_TRUE(terminal.started());

    ASSERT_TRUE(terminal.readUntil(stoppedMark)) << terminal.screen().data();
    EXPECT_FALSE(terminal.screen().left(terminal.screen().indexOf(stoppedMark)).contains("Password of"))
            << "the prompt showed while the terminal still echoed: " << terminal.screen().data();
    const QByteArray prompt = "Password of " + source.toUtf8() + " (Enter for none): ";
    ASSERT_TRUE(terminal.readUntil(prompt)) << terminal.screen().data();
    EXPECT_EQ(terminal.settings().c_lflag & ECHO, 0u) << "the prompt shows with the echo on";

    const qsizetype promptEnd = terminal.screen().indexOf(prompt) + prompt.size();
    terminal.type("ucanaccess\n");
    EXPECT_EQ(terminal.wait(), 0) << terminal.screen().data();
    EXPECT_FALSE(terminal.screen().mid(promptEnd).contains("ucanaccess")) << terminal.screen().data();
    EXPECT_TRUE(terminal.screen().contains("has no user tables")) << terminal.screen().data();
}

volatile std::sig_atomic_t resizes = 0;

extern "C" void onResize(int)
{
    resizes = resizes + 1;
    const char said[] = "[resized]";
    (void)!::write(STDOUT_FILENO, said, sizeof said - 1);
}

// The window is resized while the password is half typed, and the program
// catches SIGWINCH (without SA_RESTART, so that the read is interrupted):
// the read goes on, and the password is the whole line typed.
TEST(PasswordPrompt, aSignalCaughtDuringTheReadDoesNotEndIt)
{
    PseudoTerminal terminal([]() -> int {
        struct sigaction resize {};
        resize.sa_handler = onResize;
        sigemptyset(&resize.sa_mask);
        ::sigaction(SIGWINCH, &resize, nullptr);
        const std::optional<QString> answer = PasswordInput::ask(QStringLiteral("Secret: "));
        const QByteArray report = "[got " + (answer ? answer->toUtf8() : QByteArray("nothing")) + " after "
                + QByteArray::number(int(resizes)) + " resizes]";
        (void)!::write(STDOUT_FILENO, report.constData(), size_t(report.size()));
        return 0;
    });
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil("Secret: ")) << terminal.screen().data();
    terminal.type("half");
    ASSERT_TRUE(terminal.waitUntilReading()) << terminal.screen().data();
    terminal.resize(40, 100);
    ASSERT_TRUE(terminal.readUntil("[resized]")) << terminal.screen().data();
    // Back in the read once the handler has run, not on the way out.
    ASSERT_TRUE(terminal.waitUntilReading()) << terminal.screen().data();
    terminal.type("-way\n");
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_TRUE(terminal.screen().contains("[got half-way after 1 resizes]")) << terminal.screen().data();
}

} // namespace
