#pragma once
// A helper program of a test (a server on a port of its own), started with posix_spawn: its
// standard output is a pipe to the test, its standard input and error are the test's own. The
// destructor kills it and reaps it.
//
// Why not QProcess: on Linux QProcess starts its child with clone(CLONE_VM | CLONE_VFORK), and
// the thread sanitizer's clone interceptor handles every clone as a fork. It runs its child-side
// bookkeeping in the child, which shares the parent's memory and so the calling thread's own
// sanitizer state; when the parent resumes and runs its parent-side bookkeeping too, that
// thread's ignore counters stay one below zero. From then on the sanitizer skips that thread's
// lock, unlock and join calls (two accesses under one mutex are reported as a race) and drops
// the reports found on that thread (a real race goes unseen). glibc's posix_spawn runs only its
// own code in the child and the sanitizer sees the start as it is.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

class SpawnedProgram {
public:
    SpawnedProgram() = default;
    SpawnedProgram(const SpawnedProgram &) = delete;
    SpawnedProgram &operator=(const SpawnedProgram &) = delete;
    ~SpawnedProgram()
    {
        kill();
        if (output_ >= 0)
            ::close(output_);
    }

    // Starts `program` (looked up in PATH) with `arguments`; false when it cannot be started.
    bool start(const QString &program, const QStringList &arguments)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return false;
        std::vector<QByteArray> texts{QFile::encodeName(program)};
        for (const QString &argument : arguments)
            texts.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int failed = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed != 0) {
            pid_ = -1;
            ::close(out[0]);
            return false;
        }
        output_ = out[0];
        return true;
    }

    // The next line of its output without the line end; empty at the end of its output or when
    // no whole line came within `timeoutMs`.
    QByteArray readLine(int timeoutMs = 60000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = buffer_.left(end);
                buffer_.remove(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{output_, POLLIN, 0};
            if (output_ < 0 || left.count() <= 0)
                return {};
            const int ready = ::poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            buffer_.append(chunk, n);
        }
    }

    // Ends it (SIGKILL) and reaps it.
    void kill()
    {
        if (pid_ < 0)
            return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    QByteArray buffer_;
};
