// Runs commands side by side and reports what each run cost.
//
//   bench_measure [-jJOBS] RUNS DIR CMD [ARGS...] [::: DIR CMD [ARGS...]]...
//   bench_measure --groups [-jLANES] GROUPS DIR CMD [ARGS...] [::: ...]...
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
//
// With --groups, the runs come in GROUPS groups of one run of each command,
// the order shuffled anew in each group, the runs of a group one after the
// other; up to LANES groups are under way at once. A group's runs meet the
// same neighbours, and no command always follows the same one (what ran just
// before on a CPU changes what the next run costs), so the ratio of two
// commands' CPU times within a group is much steadier than a ratio of
// medians taken over the whole sitting. One line is printed per group: the
// CPU time in microseconds of each command, in the order given. The status
// is 1 when any run failed.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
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
    std::size_t lane = 0;
};

struct Ended {
    Running run;
    Sample sample;
};

// Waits for any of `running` to end, and gives that run and what it cost.
Ended reapOne(std::vector<Running>& running) {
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
        Running run = *it;
        running.erase(it);
        return {run, sample};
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

// The groups of the --groups form; see the top of this file.
int measureGroups(std::size_t groups, std::size_t lanes, const std::vector<const char*>& dirs,
                  std::vector<std::vector<char*>>& commands) {
    const std::size_t count = commands.size();
    std::vector<std::vector<long>> cpu(groups, std::vector<long>(count, -1));
    struct Lane {
        std::size_t group;
        std::vector<std::size_t> order;
        std::size_t next;
    };
    std::vector<Lane> lane(std::min(lanes, groups));
    std::mt19937 shuffler{std::random_device{}()};
    std::vector<Running> running;
    std::size_t groupsStarted = 0;
    int failed = 0;
    // Starts the next run of lane `l`, taking a new group when its own is
    // done; starts nothing when there is no group left for it.
    auto startNext = [&](std::size_t l) {
        Lane& it = lane[l];
        if (it.next == it.order.size()) {
            if (groupsStarted == groups) {
                return;
            }
            it.group = groupsStarted++;
            it.order.resize(count);
            for (std::size_t c = 0; c < count; ++c) {
                it.order[c] = c;
            }
            std::shuffle(it.order.begin(), it.order.end(), shuffler);
            it.next = 0;
        }
        std::size_t c = it.order[it.next++];
        running.push_back({startRun(dirs[c], commands[c].data()), c, nowUs(), l});
    };
    // The lanes start a little apart: runs that sleep a second would
    // otherwise keep them in step, every lane waking at the same moment.
    const long stagger = 1'000'000L / static_cast<long>(lane.size());
    for (std::size_t l = 0; l < lane.size(); ++l) {
        if (l > 0) {
            timespec pause{0, stagger * 1000};
            nanosleep(&pause, nullptr);
        }
        startNext(l);
    }
    while (!running.empty()) {
        Ended ended = reapOne(running);
        cpu[lane[ended.run.lane].group][ended.run.command] = ended.sample.cpuUs;
        failed += ended.sample.failed ? 1 : 0;
        startNext(ended.run.lane);
    }
    for (const std::vector<long>& group : cpu) {
        for (std::size_t c = 0; c < count; ++c) {
            std::printf(c == 0 ? "%ld" : " %ld", group[c]);
        }
        std::printf("\n");
    }
    if (failed != 0) {
        std::fprintf(stderr, "bench_measure: %d runs failed\n", failed);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t jobs = 1;
    bool groups = false;
    for (; argc > 1; --argc, ++argv) {
        if (std::strncmp(argv[1], "-j", 2) == 0) {
            jobs = static_cast<std::size_t>(std::max(1, std::atoi(argv[1] + 2)));
        } else if (std::strcmp(argv[1], "--groups") == 0) {
            groups = true;
        } else {
            break;
        }
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_measure [-jJOBS] RUNS DIR CMD [ARGS...] "
                             "[::: DIR CMD [ARGS...]]...\n"
                             "       bench_measure --groups [-jLANES] GROUPS DIR CMD [ARGS...] "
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
    if (groups) {
        return measureGroups(static_cast<std::size_t>(std::max(1, runs)), jobs, dirs, commands);
    }
    const std::size_t total = static_cast<std::size_t>(runs) * commands.size();
    for (std::size_t started = 0, done = 0; done < total;) {
        if (started < total && running.size() < jobs) {
            std::size_t c = started++ % commands.size();
            running.push_back({startRun(dirs[c], commands[c].data()), c, nowUs()});
            continue;
        }
        Ended ended = reapOne(running);
        samples[ended.run.command].push_back(ended.sample);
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
