#include "held_run.h"

#include "temp_dir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The shell around the command keeps its status in the file: strace, let go
// of the command, ends with a status of its own.
std::string heldCommand(const std::string& exports, const std::string& calls,
                        const std::string& command, const std::string& path, HeldAt at) {
    return exports + "exec strace -I1 -f -qq -o ../held.log " +
           (path.empty() ? "" : "-P " + shellQuoted(path) + " ") + "-e trace=" + calls +
           " -e inject=" + calls + (at == HeldAt::exit ? ":delay_exit" : ":delay_enter") +
           "=100000000:when=1 sh -c '\"$0\" \"$@\"; echo $? >../held.status' " + command;
}

} // namespace

HeldRun::HeldRun(const std::string& directory, const std::string& exports, const std::string& calls,
                 const std::string& command, const std::string& path, HeldAt at)
    : log_(directory + "/../held.log"), status_(directory + "/../held.status"), at_(at),
      run_(startInDirectory(directory, heldCommand(exports, calls, command, path, at))) {}

// The log is there once strace has started, with a line for each call it
// traces: the one it holds at its return is marked "(DELAYED)"; one held at
// its entry shows as far as its arguments, the first of the log.
bool HeldRun::held() {
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        std::string log = fileExists(log_) ? readText(log_) : "";
        if (at_ == HeldAt::exit ? log.find("(DELAYED)") != std::string::npos : !log.empty()) {
            return true;
        }
    }
    return false;
}

// With -I1 a SIGTERM makes strace let go of the command and end.
int HeldRun::finish() {
    kill(run_.pid, SIGTERM);
    finishRun(run_);
    std::filesystem::remove(log_);
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        std::string status = fileExists(status_) ? readText(status_) : "";
        if (!status.empty() && status.back() == '\n') {
            std::filesystem::remove(status_);
            return std::stoi(status);
        }
    }
    return -1;
}
