// Runs a command and reports its wall time and resource usage on one line:
//
//     childusage <output file> <command> [arguments...]
//     wall=<s> user=<s> sys=<s> maxrss_kib=<KiB> status=<exit code>
//
// The command's standard output and error go to the output file, its input is
// empty. A launcher of its own keeps the peak memory honest: a child inherits
// the peak of the process it was started from, and a scripting language's
// interpreter would pass on its own. Ends with 2 when the command cannot start.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char **environ;

namespace {

double Seconds(const timeval &value)
{
    return double(value.tv_sec) + double(value.tv_usec) / 1e6;
}

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: childusage <output file> <command> [arguments...]\n", stderr);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    const double start = Now();
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[2], &actions, nullptr, argv + 2, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "childusage: cannot start %s: %s\n", argv[2], std::strerror(error));
        return 2;
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("childusage: wait4");
            return 2;
        }
    }
    const double wall = Now() - start;
    std::printf("wall=%.6f user=%.6f sys=%.6f maxrss_kib=%ld status=%d\n", wall, Seconds(usage.ru_utime),
                Seconds(usage.ru_stime), usage.ru_maxrss, ExitCode(status));
    return 0;
}
