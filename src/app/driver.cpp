#include "app/driver.h"

#include "bulletin/bulletin.h"
#include "runtime/process.h"
#include "screen/console.h"
#include "screen/splash.h"
#include "textfile/line_file.h"

namespace {
// Static storage: each file carries a 128 KiB buffer, and the program takes
// nothing from the heap.
LineFile quipFile;
LineFile bulletinFile;
} // namespace

void runQuipz() {
    showSplash();

    bindName(bulletinFile, "QUIPZ.BBS");
    bindName(quipFile, "QUIPZ.TXT");

    makeBulletin(quipFile, bulletinFile);

    consoleClose();
    endProcess(0);
}
