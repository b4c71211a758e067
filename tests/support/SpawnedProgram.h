#pragma once
// A helper program of a test (a server on a port of its own, a holder of a lock), started with
// posix_spawn: its standard input and output are pipes to the test, its standard error is the
// test's own. The destructor kills it and reaps it.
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
#include <sys/syscall.h>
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
        closeInput();
        closeOutput();
    }

    // Starts `program` (looked up in PATH) with `arguments`; false when it cannot be started.
    bool start(const QString &program, const QStringList &arguments)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return false;
        }
        std::vector<QByteArray> texts{QFile::encodeName(program)};
        for (const QString &argument : arguments)
            texts.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int failed = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        if (failed != 0) {
            pid_ = -1;
            ::close(in[1]);
            ::close(out[0]);
            return false;
        }
        input_ = in[1];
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
            const int left = msLeft(deadline);
            pollfd p{output_, POLLIN, 0};
            if (output_ < 0 || left <= 0)
                return {};
            const int ready = ::poll(&p, 1, left);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !readSome())
                return {};
        }
    }

    // Writes `text` to its standard input; false when it could not take all of it.
    bool write(const QByteArray &text)
    {
        qsizetype done = 0;
        while (input_ >= 0 && done < text.size()) {
            const ssize_t n = ::write(input_, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return done == text.size();
    }

    // Waits up to `timeoutMs` for it to end, keeping what it writes meanwhile for readAll (a
    // program that fills the pipe would otherwise never end); false when it is still running.
    bool waitForFinished(int timeoutMs = 60000)
    {
        if (pid_ < 0)
            return exited_;
        const int ended = int(::syscall(SYS_pidfd_open, pid_, 0));
        if (ended < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p[2] = {{ended, POLLIN, 0}, {output_, POLLIN, 0}};
            const int left = msLeft(deadline);
            const int ready = left > 0 ? ::poll(p, output_ >= 0 ? 2 : 1, left) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            if (p[1].revents != 0 && !readSome())
                closeOutput();
            if (p[0].revents != 0) {
                reap();
                break;
            }
        }
        ::close(ended);
        return exited_;
    }

    // Whether it has been started and not yet ended.
    bool running()
    {
        if (pid_ < 0)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        finish(status);
        return false;
    }

    // Its exit status once it ended by itself; -1 when it was killed or has not ended.
    int exitCode() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

    // All of its output not yet read, up to the end (call it once it has ended).
    QByteArray readAll()
    {
        while (output_ >= 0 && readSome()) {
        }
        closeOutput();
        QByteArray all;
        all.swap(buffer_);
        return all;
    }

    // Ends it (SIGKILL) and reaps it.
    void kill()
    {
        if (pid_ < 0)
            return;
        ::kill(pid_, SIGKILL);
        reap();
    }

private:
    static int msLeft(std::chrono::steady_clock::time_point deadline)
    {
        return int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    }

    // Reads what is in the pipe of its output into buffer_; false at its end or on an error.
    bool readSome()
    {
        char chunk[4096];
        ssize_t n;
        do
            n = ::read(output_, chunk, sizeof chunk);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        buffer_.append(chunk, n);
        return true;
    }

    void reap()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        finish(status);
    }

    void finish(int status)
    {
        status_ = status;
        exited_ = true;
        pid_ = -1;
    }

    void closeInput()
    {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    void closeOutput()
    {
        if (output_ >= 0)
            ::close(output_);
        output_ = -1;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int status_ = 0;
    bool exited_ = false;
    QByteArray buffer_;
};
