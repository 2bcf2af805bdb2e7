#include "app/command_line.h"
#include "app/driver.h"
#include "host/host_file.h"
#include "runtime/check_io.h"
#include "runtime/process.h"
#include "runtime/signals.h"
#include "screen/console.h"

#include <cstdint>
#include <cstring>

namespace {

// The host's words for a refusal, after the report: the report's one line
// stays as callers and scripts read it.
void explainRefusal() {
    const char* words = hostRefusalWords();
    if (*words == '\0') {
        return;
    }
    auto put = [](const char* text) {
        writeStandardError(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
    };
    put("quipz: ");
    put(words);
    put("\n");
}

} // namespace

int main(int argc, char** argv) {
    startProcess();
    Request request = requestOf(argc, argv);
    if (request != Request::run) {
        answerRequest(request);
    }
    // Before the terminal is touched, so that a signal never finds it set up
    // and not watched, and a run without one is watched all the same.
    watchSignals(hostDiscardUnfinished);
    setReportNote(explainRefusal);
    consoleSetUp();
    runQuipz();
}
