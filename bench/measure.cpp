// Runs commands side by side and reports what each run cost.
//
//   bench_measure RUNS DIR CMD [ARGS...] [::: DIR CMD [ARGS...]]...
//
// Each command runs RUNS times in its DIR, the commands taking turns so that the
// machine's noise falls on all of them alike. Every run starts in a session of
// its own (so it has no controlling terminal), with standard input, output
// and error on /dev/null. For each command one line is printed:
//
//   cpu_median_us cpu_min_us wall_median_us rss_max_kib failed_runs
//
// CPU time is user + system time of the child as wait4 gives it; peak memory
// is the child's own high-water mark (VmHWM), read just before it exits, since
// the ru_maxrss of a spawned child also counts its parent's memory.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    long cpuUs;
    long wallUs;
    long rssKib;
    bool failed;
};

long microseconds(const timeval& t) {
    return t.tv_sec * 1'000'000L + t.tv_usec;
}

long nowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000L + t.tv_nsec / 1000;
}

long highWaterKib(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* status = std::fopen(path.c_str(), "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// One run with CPU and wall time. posix_spawn shares the parent's memory until
// the exec, so the child's CPU time is the command's own.
Sample timedRun(const char* dir, char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawn_file_actions_addchdir_np(&actions, dir);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    long start = nowUs();
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "bench_measure: cannot run %s: %s\n", argv[0], std::strerror(error));
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    long wall = nowUs() - start;
    bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return {microseconds(usage.ru_utime) + microseconds(usage.ru_stime), wall, -1, failed};
}

// One run stopped at its exit to read its memory high-water mark; traced, so
// its times are not used.
long peakMemoryRun(const char* dir, char** argv) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir) != 0) {
            _exit(126);
        }
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0); // stopped after the exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    long kib = -1;
    long deliver = 0; // a signal the child stopped for goes on to it
    for (;;) {
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(deliver));
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        deliver = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            kib = highWaterKib(pid);
        } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
            deliver = WSTOPSIG(status);
        }
    }
    return kib;
}

long median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: bench_measure RUNS DIR CMD [ARGS...] [::: DIR CMD [ARGS...]]...\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    // Each command: its directory, then its argument vector.
    std::vector<const char*> dirs{argv[2]};
    std::vector<std::vector<char*>> commands(1);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], ":::") == 0 && i + 2 < argc) {
            dirs.push_back(argv[++i]);
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    // The runs change directory first, so a program named by a relative path
    // is looked up from here beforehand.
    for (auto& command : commands) {
        if (!command.empty() && std::strchr(command[0], '/') != nullptr) {
            char* resolved = realpath(command[0], nullptr);
            command[0] = resolved != nullptr ? resolved : command[0];
        }
        command.push_back(nullptr);
    }
    std::vector<std::vector<Sample>> samples(commands.size());
    // One untimed run each warms the page cache and the dynamic loader's files.
    for (std::size_t c = 0; c < commands.size(); ++c) {
        timedRun(dirs[c], commands[c].data());
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            samples[c].push_back(timedRun(dirs[c], commands[c].data()));
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<long> cpu, wall;
        int failed = 0;
        for (const Sample& s : samples[c]) {
            cpu.push_back(s.cpuUs);
            wall.push_back(s.wallUs);
            failed += s.failed ? 1 : 0;
        }
        long rss = -1;
        for (int i = 0; i < 3; ++i) {
            rss = std::max(rss, peakMemoryRun(dirs[c], commands[c].data()));
        }
        std::printf("%ld %ld %ld %ld %d\n", median(cpu), *std::min_element(cpu.begin(), cpu.end()),
                    median(wall), rss, failed);
    }
    return 0;
}
