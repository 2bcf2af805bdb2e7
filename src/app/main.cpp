#include "app/command_line.h"
#include "app/driver.h"
#include "runtime/process.h"
#include "screen/console.h"

int main(int argc, char** argv) {
    startProcess();
    Request request = requestOf(argc, argv);
    if (request != Request::run) {
        answerRequest(request);
    }
    consoleSetUp();
    runQuipz();
}
