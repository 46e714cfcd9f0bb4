/*
 * Runs child programs through posix_spawnp without a shell. RunProcess connects three pipes to the
 * child's standard streams and closes the parent's copies of the child's ends. Exchange then polls
 * all three at once, writing the input while reading both outputs, and the exit status is
 * collected last. StartDetached points all three streams at /dev/null and starts the child in a
 * new session. A detached thread reaps that child, and StartDetached returns without waiting.
 */
#include "platform/Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tabulex {

namespace {

//! Both ends of a pipe, closed with the object.
struct TPipe {
    int Fd[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of every spawned program; only the copies that dup2 places at
    // 0, 1 and 2 survive the exec.
    TPipe() {
        if (::pipe2(Fd, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    ~TPipe() {
        Close(0);
        Close(1);
    }
    // Setting -1 makes a repeated Close and the destructor harmless; Exchange reads -1 as "this
    // direction is finished".
    void Close(int end) {
        if (Fd[end] >= 0)
            ::close(Fd[end]);
        Fd[end] = -1;
    }
};

// The pointers point into argv's strings, so argv must outlive the spawn call; exec needs the
// terminating nullptr.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

//! Writes the input and reads both outputs together, so that neither side can fill a pipe
//! and wait for the other.
void Exchange(TPipe& in, TPipe& out, TPipe& err, const std::string& input, TProcessResult& r) {
    std::size_t written = 0;
    // With no input, stdin is closed at once so the child reads end of file; poll ignores the -1
    // descriptor left in fds[0].
    if (input.empty())
        in.Close(1);
    char buffer[16384];
    while (out.Fd[0] >= 0 || err.Fd[0] >= 0) {
        pollfd fds[3] = {{in.Fd[1], POLLOUT, 0}, {out.Fd[0], POLLIN, 0}, {err.Fd[0], POLLIN, 0}};
        // A timeout of -1 blocks until some end is ready; an error other than EINTR abandons the
        // exchange with what was read so far.
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // POLLERR or POLLHUP also land here when the child has closed its stdin; the write then
        // fails with EPIPE and the end is closed.
        if (fds[0].revents) {
            const ssize_t n = ::write(in.Fd[1], input.data() + written, input.size() - written);
            // Partial writes advance the offset: with 100000 bytes and 65536 accepted, the next
            // ready poll writes the remaining 34464.
            written += n > 0 ? static_cast<std::size_t>(n) : 0;
            if (n <= 0 || written == input.size())
                in.Close(1);
        }
        for (int i = 1; i <= 2; ++i) {
            if (!fds[i].revents)
                continue;
            TPipe& pipe = i == 1 ? out : err;
            // A read of 0 (end of file after POLLHUP) or an error closes that end, which is how
            // the loop ends.
            const ssize_t n = ::read(pipe.Fd[0], buffer, sizeof buffer);
            if (n > 0)
                (i == 1 ? r.Out : r.Err).append(buffer, static_cast<std::size_t>(n));
            else
                pipe.Close(0);
        }
    }
}

} // namespace

TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
    TProcessResult result;
    TPipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.Fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.Fd[1], 2);
    std::vector<char*> args = ArgumentPointers(argv);
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno; on failure ExitCode stays -1
    // and the destructors close all pipes.
    result.StartError = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result.StartError != 0)
        return result;
    // Without closing the child's ends here, the parent would keep the write ends open and out and
    // err would never reach end of file.
    in.Close(0);
    out.Close(1);
    err.Close(1);
    // A child that leaves before reading its input must not end this process.
    ::signal(SIGPIPE, SIG_IGN);
    Exchange(in, out, err, input, result);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void StartDetached(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // As a session leader, the child is detached from this process's controlling terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> args = ArgumentPointers(argv);
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("Cannot start " + argv[0] + ": " + std::strerror(error));
    // Collects the child's status when it ends, so that it never lingers as a zombie.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace tabulex
