// Runs commands side by side and reports what each run cost.
//
//   bench_measure [-jJOBS] RUNS DIR CMD [ARGS...] [::: DIR CMD [ARGS...]]...
//
// Each command runs RUNS times in its DIR, the commands taking turns so that the
// machine's noise falls on all of them alike. With -j, up to JOBS runs are
// under way at once: a quipz run spends a second asleep in its splash screen,
// and its CPU time is its own whatever else is running. Every run starts in a session of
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
#include <utility>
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

// Starts one run. posix_spawn shares the parent's memory until the exec, so
// the child's CPU time is the command's own.
pid_t startRun(const char* dir, char** argv) {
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
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "bench_measure: cannot run %s: %s\n", argv[0], std::strerror(error));
        std::exit(2);
    }
    return pid;
}

struct Running {
    pid_t pid;
    std::size_t command;
    long startUs;
};

// Waits for any of `running` to end and gives its command and sample.
std::pair<std::size_t, Sample> reapOne(std::vector<Running>& running) {
    for (;;) {
        int status = 0;
        rusage usage{};
        pid_t pid = wait4(-1, &status, 0, &usage);
        if (pid < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("bench_measure: wait4");
            std::exit(2);
        }
        auto it = std::find_if(running.begin(), running.end(),
                               [pid](const Running& r) { return r.pid == pid; });
        if (it == running.end()) {
            continue;
        }
        Sample sample{microseconds(usage.ru_utime) + microseconds(usage.ru_stime),
                      nowUs() - it->startUs, -1, !WIFEXITED(status) || WEXITSTATUS(status) != 0};
        std::size_t command = it->command;
        running.erase(it);
        return {command, sample};
    }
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
    std::size_t jobs = 1;
    if (argc > 1 && std::strncmp(argv[1], "-j", 2) == 0) {
        jobs = static_cast<std::size_t>(std::max(1, std::atoi(argv[1] + 2)));
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_measure [-jJOBS] RUNS DIR CMD [ARGS...] "
                             "[::: DIR CMD [ARGS...]]...\n");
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
    std::vector<Running> running;
    // One untimed run each warms the page cache and the dynamic loader's files.
    for (std::size_t c = 0; c < commands.size(); ++c) {
        running.push_back({startRun(dirs[c], commands[c].data()), c, nowUs()});
        reapOne(running);
    }
    const std::size_t total = static_cast<std::size_t>(runs) * commands.size();
    for (std::size_t started = 0, done = 0; done < total;) {
        if (started < total && running.size() < jobs) {
            std::size_t c = started++ % commands.size();
            running.push_back({startRun(dirs[c], commands[c].data()), c, nowUs()});
            continue;
        }
        auto [c, sample] = reapOne(running);
        samples[c].push_back(sample);
        ++done;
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
