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
                        const std::string& command, const std::string& path) {
    return exports + "exec strace -I1 -f -qq -o ../held.log " +
           (path.empty() ? "" : "-P " + shellQuoted(path) + " ") + "-e trace=" + calls +
           " -e inject=" + calls +
           ":delay_exit=100000000:when=1 sh -c '\"$0\" \"$@\"; echo $? >../held.status' " + command;
}

} // namespace

HeldRun::HeldRun(const std::string& directory, const std::string& exports, const std::string& calls,
                 const std::string& command, const std::string& path)
    : log_(directory + "/../held.log"), status_(directory + "/../held.status"),
      run_(startInDirectory(directory, heldCommand(exports, calls, command, path))) {}

// The log is there once strace has started, with a line for each call it
// traces: the one it holds is marked "(DELAYED)".
bool HeldRun::held() {
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        if (fileExists(log_) && readText(log_).find("(DELAYED)") != std::string::npos) {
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
