#include "app/command_line.h"
#include "app/driver.h"
#include "host/host_file.h"
#include "runtime/process.h"
#include "runtime/signals.h"
#include "screen/console.h"

int main(int argc, char** argv) {
    startProcess();
    Request request = requestOf(argc, argv);
    if (request != Request::run) {
        answerRequest(request);
    }
    // Before the terminal is touched, so that a signal never finds it set up
    // and not watched, and a run without one is watched all the same.
    watchSignals(hostDiscardUnfinished);
    consoleSetUp();
    runQuipz();
}
