#include "app/driver.h"

#include "bulletin/bulletin.h"
#include "quips/quip_selection.h"
#include "runtime/check_io.h"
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

    // The pair is read in full before the bulletin is created, so a run that
    // fails while reading leaves yesterday's bulletin as it was.
    QuipPair pair = selectQuipPair(quipFile);
    writeBulletin(bulletinFile, pair);

    close(quipFile);
    checkIo(Site::quipClose);
    close(bulletinFile);
    checkIo(Site::bulletinClose);

    consoleClose();
    endProcess(0);
}
