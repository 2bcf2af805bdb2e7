/*
 * Runs shell commands in forked /bin/sh children and collects their output and exit status through
 * pipes. Starting a run leaves the parent with only the read end; finishing it reads to the end of
 * the output and then waits for the shell, in that order. A run with standard error captured polls
 * two pipes in one loop instead.
 */
#include "run_program.h"

#include "e2e_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so it closes the quoting, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string programCommand(const std::string& path) {
    return built.emulator + shellQuoted(path);
}

std::string withFifoReader(const std::string& fifo, const std::string& copy,
                           const std::string& command) {
    std::string name = shellQuoted(fifo);
    // The status is saved first, since the commands after it overwrite $?. Opening the FIFO for
    // both reading and writing does not block on Linux, and closing it again gives a waiting cat
    // its end of file, so that wait returns.
    return "mkfifo " + name + " && { cat " + name + " >" + shellQuoted(copy) + " & } && " +
           command + "; status=$?; exec 3<>" + name + " 3>&-; wait; exit $status";
}

bool underEmulator() {
    return built.emulator[0] != '\0';
}

namespace {

// Forks /bin/sh running `command` in `directory` as runInDirectory documents,
// with standard output on `output` and standard error on `errors`, or on
// /dev/null where `errors` is -1; gives the shell's pid.
pid_t startShell(const std::string& directory, const std::string& command, int output, int errors) {
    pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(output, 1);
        dup2(errors < 0 ? devNull : errors, 2);
        // This has to follow the dup2 calls, which put the pipes on 0 to 2. A write end left open
        // here would keep the parent from seeing the end of the output.
        close_range(3, ~0U, 0);
        setsid();
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        setProgramEnvironment();
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Waits for `pid`: its exit status, or 128 + the signal that ended it; its
// peak resident size in KiB into `peakKiB` where given.
int waitForStatus(pid_t pid, long* peakKiB = nullptr) {
    int status = 0;
    rusage used{};
    wait4(pid, &status, 0, &used);
    if (peakKiB != nullptr) {
        *peakKiB = used.ru_maxrss;
    }
    // A run ended by SIGINT, signal 2, gives 130.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

StartedRun startInDirectory(const std::string& directory, const std::string& command) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t child = startShell(directory, command, pipeEnds[1], -1);
    // While the parent holds its own copy of the write end, the read loop in finishRun would never
    // reach end of file.
    close(pipeEnds[1]);
    return StartedRun{child, pipeEnds[0]};
}

RunResult finishRun(const StartedRun& run) {
    RunResult result{0, ""};
    char buffer[4096];
    // Reading comes before waiting: a command that fills the pipe blocks until someone reads, and
    // would never end.
    for (ssize_t got; (got = read(run.output, buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(run.output);
    result.status = waitForStatus(run.pid);
    return result;
}

CapturedRun runCapturing(const std::string& directory, const std::string& command) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t child = startShell(directory, command, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    CapturedRun result{0, "", ""};
    // Both pipes are read as they fill, so that neither side waits on the
    // other.
    pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    for (int open = 2; open > 0;) {
        if (poll(ends, 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe has descriptor -1, which poll ignores. A hang-up sets revents too, so
            // the read below finds the end.
            if (ends[i].fd < 0 || ends[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(ends[i].fd);
                ends[i].fd = -1;
                --open;
            }
        }
    }
    result.status = waitForStatus(child, &result.peakKiB);
    return result;
}

RunResult runInDirectory(const std::string& directory, const std::string& command) {
    return finishRun(startInDirectory(directory, command));
}
