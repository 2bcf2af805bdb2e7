/*
 * Forks a child that reads one file in a loop while the parent works on, then brings back what the
 * child saw. Two pipes join them: closing the write end of the first ends the loop, and the second
 * carries the report back. stop() works once, and the destructor calls it if pid_ shows that
 * nobody has.
 */
#include "reader_process.h"

#include "temp_dir.h"

#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t tornKept = 3;

// Writes all of `text` to `fd`, as far as it goes.
void writeAll(int fd, const std::string& text) {
    // write may take fewer bytes than asked, so each turn goes on from where the last one ended.
    for (std::size_t done = 0; done < text.size();) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

// The child's loop: reads until `stopRead` ends (the parent closed its
// end), then writes the count and the torn reads to `results`, each torn
// read after its length on a line of its own.
[[noreturn]] void readUntilStopped(const std::string& path, const std::vector<std::string>& whole,
                                   int stopRead, int results) {
    unsigned long reads = 0;
    std::vector<std::string> torn;
    for (;;) {
        pollfd stop{stopRead, POLLIN, 0};
        // With a timeout of 0 this only glances at the pipe. Nothing is written to it, so a result
        // other than 0 comes from the parent's hang-up.
        if (poll(&stop, 1, 0) != 0) {
            break;
        }
        std::string seen;
        try {
            seen = readText(path);
        } catch (const std::exception&) {
            seen = "(could not be read)";
        }
        ++reads;
        bool isWhole = false;
        for (const std::string& text : whole) {
            isWhole = isWhole || seen == text;
        }
        if (!isWhole && torn.size() < tornKept) {
            torn.push_back(seen);
        }
    }
    // For example, 250 reads with one torn "abc" give "250\n3\nabc".
    std::string report = std::to_string(reads) + "\n";
    for (const std::string& text : torn) {
        report += std::to_string(text.size()) + "\n" + text;
    }
    writeAll(results, report);
    _exit(0);
}

} // namespace

ReaderProcess::ReaderProcess(const std::string& path, const std::vector<std::string>& whole) {
    int stop[2];
    int results[2];
    if (pipe(stop) != 0 || pipe(results) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // If the child kept this write end, it would hold its own pipe open and not see the parent
        // close it.
        close(stop[1]);
        close(results[0]);
        readUntilStopped(path, whole, stop[0], results[1]);
    }
    close(stop[0]);
    close(results[1]);
    stopWrite_ = stop[1];
    results_ = results[0];
}

ReaderProcess::~ReaderProcess() {
    if (pid_ > 0) {
        stop();
    }
}

ReaderProcess::Seen ReaderProcess::stop() {
    close(stopWrite_);
    std::string report;
    char buffer[4096];
    // Reads to the end before waitpid: a child with more to report than the pipe holds would
    // otherwise block in write while the parent waited for it.
    for (ssize_t got; (got = read(results_, buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    close(results_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    Seen seen;
    std::size_t at = report.find('\n');
    if (at == std::string::npos) {
        return seen;
    }
    seen.reads = std::stoul(report.substr(0, at));
    for (std::size_t from = at + 1; from < report.size();) {
        std::size_t end = report.find('\n', from);
        std::size_t size = std::stoul(report.substr(from, end - from));
        // Cutting by length lets a torn read hold line ends itself.
        seen.torn.push_back(report.substr(end + 1, size));
        from = end + 1 + size;
    }
    return seen;
}
