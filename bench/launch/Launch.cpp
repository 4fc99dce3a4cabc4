// bench_launch [--seconds <limit>] <output> <program> <arguments...>: starts the program with its
// standard output to <output> ("-": none) and its errors to none, waits for it and prints
// "<exit status> <seconds> <peak resident KB>". The benchmarks start the processes they measure
// through it: a process started by a large one reports at least the large one's memory as its peak
// (it runs in the large one's memory until it starts its program), and this one is small. With a
// limit, a program still running after that many seconds is ended (exit status -1), so that a
// program that never reaches the point it is stopped at does not hold the benchmark up.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{
pid_t child = 0;

void endChild(int)
{
    if (child > 0)
        kill(child, SIGKILL);
}
} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    unsigned limit = 0;
    if (argc > 2 && strcmp(argv[1], "--seconds") == 0) {
        limit = static_cast<unsigned>(atoi(argv[2]));
        first = 3;
    }
    if (argc < first + 2)
        return 2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* output = argv[first];
    const bool keep = strcmp(output, "-") != 0;
    posix_spawn_file_actions_addopen(&actions, 1, keep ? output : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[first + 1], &actions, nullptr, argv + first + 1, environ) != 0)
        return 1;
    child = pid;
    if (limit > 0) {
        signal(SIGALRM, endChild);
        alarm(limit);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%d %.6f %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds, usage.ru_maxrss);
    return 0;
}
