/*
 * Runs a program to its end and collects what it prints, within a time limit. The child is started
 * by posix_spawn with one pipe for its output and a merged environment; the parent reads until the
 * pipe closes or the deadline passes, then collects the exit status and turns it into an outcome.
 */
#include "update/RunProcess.h"

#include <QDeadlineTimer>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace tarnwick::update {

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Must not be copied: each copy would close the same descriptor.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // One invalid byte empties the whole text, so an error message then holds only its first line.
    return decoder.hasError() ? QString() : text;
}

} // namespace

QString processFailedText(int status, const QString &output)
{
    // The output is appended after arg(), so a "%1" in it stays as it is. Code 3 with "no display"
    // gives "Process exited with code 3." and the output on the next line.
    return QString(QStringLiteral("Process exited with code %1.\n").arg(status) + output).trimmed();
}

ProcessOutcome runProcess(const QString &path, const QStringList &arguments,
                          const QStringList &extraEnvironment, int timeoutMs)
{
    ProcessOutcome outcome;
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2
    // below do not have the flag and stay open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.error = systemMessage(errno);
        return outcome;
    }
    Fd readEnd{pipeFds[0]};
    Fd writeEnd{pipeFds[1]};

    // One pipe as both standard output and standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    const QByteArray program = path.toLocal8Bit();
    std::vector<QByteArray> argBytes{program};
    for (const QString &a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    // These pointers lead into argBytes, which must therefore outlive the spawn call. The first
    // argument is the program's own path, and a null ends the list.
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The extra entries replace the inherited ones of the same name.
    std::vector<QByteArray> envBytes;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // The name keeps its "=", so that an extra "PATH=/x" replaces PATH but not PATHEXT.
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        const bool replaced =
            std::any_of(extraEnvironment.cbegin(), extraEnvironment.cend(),
                        [&](const QString &x) { return x.toLocal8Bit().startsWith(name); });
        if (!replaced)
            envBytes.push_back(entry);
    }
    for (const QString &e : extraEnvironment)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno.
    if (spawned != 0) {
        outcome.error = systemMessage(spawned);
        return outcome;
    }
    ::close(writeEnd.fd);
    // The parent's copy has to go, or the read below would never see the end of the output. The -1
    // keeps the destructor from closing it again.
    writeEnd.fd = -1;

    // Read to the end first: a tool with much output must not block on a full pipe.
    QByteArray output;
    // One deadline for all the reading, not a fresh wait for each block: a program that keeps
    // printing does not extend it.
    const QDeadlineTimer deadline(timeoutMs);
    bool timedOut = false;
    char buffer[8192];
    for (;;) {
        pollfd p{readEnd.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, n);
    }
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    // Needed after a kill as well, or the child would remain as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.output = decodeUtf8(output);
    // Comes before the status, which for the killed child would read as code 137. The output
    // received so far is still handed back.
    if (timedOut) {
        outcome.error =
            QStringLiteral("%1 did not finish within %2 seconds.").arg(path).arg(timeoutMs / 1000);
        return outcome;
    }
    // Death by a signal is reported as shells do it, as 128 plus its number: a segmentation fault,
    // signal 11, gives 139.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code != 0) {
        outcome.error = processFailedText(code, outcome.output);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace tarnwick::update
