// Outside programs run as children with an argument vector, their output read
// through a pipe under a time limit, and the temporary files they work on.
#include <morvel/platform.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform_internal.h"

extern char** environ;

namespace {

using morvel::platform::fail;
using Clock = std::chrono::steady_clock;

constexpr int kChunkBytes = 16384;
// How long a child that closed its output may take to exit.
constexpr int kExitGraceMs = 1000;

int msSince(Clock::time_point start)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The exit code, or PL_PROCESS_ENDED for a child a signal ended.
int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return PL_PROCESS_ENDED;
}

// Waits up to `ms` for the child; true with *status filled when it ended.
bool waitFor(pid_t pid, int ms, int* status)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true;  // nothing left to wait for
        if (msSince(start) >= ms)
            return false;
        usleep(10000);
    }
}

// Ends the child's whole group, so that helpers it started go too.
int endGroup(pid_t pid)
{
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return PL_PROCESS_ENDED;
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    bool actionsMade = false, attrMade = false;
    ~SpawnSetup()
    {
        if (actionsMade)
            posix_spawn_file_actions_destroy(&actions);
        if (attrMade)
            posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

int PlProcessRun(const char* program, const char* const* argv, int silenceMs, PlOutputFn onOutput, void* user)
{
    if (!program || !*program || !argv || !argv[0])
        return fail(-1, "process: no program or argument vector");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(-1, std::string("process: pipe: ") + std::strerror(errno));

    SpawnSetup s;
    s.actionsMade = posix_spawn_file_actions_init(&s.actions) == 0;
    s.attrMade = posix_spawnattr_init(&s.attr) == 0;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    bool ready = s.actionsMade && s.attrMade &&
                 posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&s.actions, fds[1], 1) == 0 &&
                 posix_spawn_file_actions_addopen(&s.actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
                 // The host's own files (and the GL driver's) stay the host's.
                 posix_spawn_file_actions_addclosefrom_np(&s.actions, 3) == 0 &&
                 posix_spawnattr_setpgroup(&s.attr, 0) == 0 && posix_spawnattr_setsigmask(&s.attr, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&s.attr, &defaults) == 0 &&
                 posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                       POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = -1;
    int spawned = ready ? posix_spawn(&pid, program, &s.actions, &s.attr, const_cast<char* const*>(argv), environ)
                        : EINVAL;
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return fail(-1, std::string("process: cannot start ") + program + ": " + std::strerror(spawned));
    }

    const int limit = silenceMs > 0 ? silenceMs : 1;
    Clock::time_point lastOutput = Clock::now();
    char chunk[kChunkBytes];
    bool ended = false;
    for (;;) {
        const int left = limit - msSince(lastOutput);
        if (left <= 0) {
            ended = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        if (r == 0)
            continue;  // the limit is checked at the top
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // output closed
        lastOutput = Clock::now();
        if (onOutput)
            onOutput(chunk, int(n), user);
    }
    close(fds[0]);

    int status = 0;
    if (ended || !waitFor(pid, kExitGraceMs, &status))
        return fail(endGroup(pid), std::string("process: ended ") + program);
    return exitCodeOf(status);
}

int PlTempFile(const char* folder, char* path, int size)
{
    if (!folder || !*folder || !path || size < 1)
        return fail(1, "temporary file: bad arguments");
    std::string name = std::string(folder) + "/morvel-XXXXXX";
    if (name.size() + 1 > size_t(size))
        return fail(1, "temporary file: path does not fit");
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return fail(1, std::string("temporary file: ") + std::strerror(errno));
    close(fd);
    std::memcpy(path, name.c_str(), name.size() + 1);
    return 0;
}
