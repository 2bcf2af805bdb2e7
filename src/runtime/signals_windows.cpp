// The process's signal policy on Windows: the console's control events,
// which the system delivers on a thread of its own. A Ctrl-Break (or Ctrl-C)
// is noted as the run's interrupt, which the console and the reading of a
// file heed; the events that end the process end the run with 255, with
// nothing of it left behind.

#include "runtime/signals_windows.h"
#include "runtime/signals.h"

#include "runtime/io_status.h"
#include "runtime/report_codes.h"

#include <atomic>

namespace {

using Hook = void (*)();
static_assert(std::atomic<Hook>::is_always_lock_free, "the events' thread reads the hooks");

std::atomic<Hook> discardHook{nullptr};
std::atomic<Hook> restoreHook{nullptr};

void call(const std::atomic<Hook>& hook) {
    Hook function = hook.load();
    if (function != nullptr) {
        function();
    }
}

} // namespace

BOOL WINAPI handleConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        noteInterrupt();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The new bulletin's file would go with the run's handles; its
        // deletion here serves where it could not be marked for that.
        call(discardHook);
        call(restoreHook);
        ExitProcess(statusInterrupted);
    default:
        return FALSE;
    }
}

void watchSignals(void (*discardUnfinished)()) {
    discardHook = discardUnfinished;
    SetConsoleCtrlHandler(handleConsoleEvent, TRUE);
}

void setTerminalRestorer(void (*restoreTerminal)()) {
    restoreHook = restoreTerminal;
}

// Windows has no job control: nothing stops a run but a debugger.
void watchStops(void (*)(), void (*)()) {}

void holdStops(bool) {}
