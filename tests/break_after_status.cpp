// The program with a Ctrl-Break raised in-process right after the status
// line, as the driver goes on to choose the quip: the window between the
// status line and the end of the run is too short to hit from outside. The
// link wraps the driver's call of selectQuipPair (see CMakeLists.txt).

#include "quips/quip_selection.h"

#include <csignal>

extern "C" {
QuipPair __real__Z14selectQuipPairR8LineFile(LineFile& quipFile);

QuipPair __wrap__Z14selectQuipPairR8LineFile(LineFile& quipFile) {
    std::raise(SIGINT);
    return __real__Z14selectQuipPairR8LineFile(quipFile);
}
}
