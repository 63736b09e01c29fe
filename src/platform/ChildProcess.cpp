// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChildProcess.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

extern char** environ;

namespace tallyvane {
namespace {

// The argument vector execve wants, pointing into argv.
std::vector<char*> argumentVector(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
public:
    explicit SpawnAttributes(bool ownSession)
    {
        ::posix_spawnattr_init(&m_attributes);
        // The program's blocked signals and ignored ones are its own, not the child's.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&m_attributes, &none);
        ::posix_spawnattr_setsigdefault(&m_attributes, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (ownSession)
            flags |= POSIX_SPAWN_SETSID;
        ::posix_spawnattr_setflags(&m_attributes, flags);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

int spawn(pid_t& child, const std::vector<std::string>& argv, const std::string& folder, SpawnActions& actions,
          bool ownSession)
{
    if (argv.empty() || argv.front().empty())
        return ENOENT;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
    SpawnAttributes attributes(ownSession);
    std::vector<char*> arguments = argumentVector(argv);
    return ::posix_spawnp(&child, argv.front().c_str(), actions.get(), attributes.get(), arguments.data(), environ);
}

int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

CommandOutcome RunCommand(const std::vector<std::string>& argv, const std::string& folder,
                          const std::atomic_bool& stop)
{
    CommandOutcome outcome;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        outcome.startError = errno;
        return outcome;
    }
    FileDescriptor reading(ends[0]);
    FileDescriptor writing(ends[1]);
    SpawnActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), writing.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), writing.get(), STDERR_FILENO);
    pid_t child = 0;
    outcome.startError = spawn(child, argv, folder, actions, false);
    writing.reset();
    if (outcome.startError)
        return outcome;

    char buffer[65536];
    bool signalled = false;
    for (;;) {
        if (stop.load(std::memory_order_relaxed) && !signalled) {
            ::kill(child, SIGTERM);
            signalled = true;
            outcome.stopped = true;
        }
        pollfd wanted{reading.get(), POLLIN, 0};
        const int ready = ::poll(&wanted, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(reading.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // every writer closed its end
        const std::size_t room = OutputLimit - outcome.output.size();
        outcome.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        outcome.outputCut = outcome.outputCut || static_cast<std::size_t>(n) > room;
    }
    const int status = waitFor(child);
    if (WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

int StartDetached(const std::vector<std::string>& argv, const std::string& folder)
{
    SpawnActions actions;
    pid_t child = 0;
    if (const int error = spawn(child, argv, folder, actions, true))
        return error;
    std::thread([child] { waitFor(child); }).detach();
    return 0;
}

} // namespace tallyvane
