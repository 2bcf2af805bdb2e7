#include "e2e_fixture.h"

#include <cstdlib>

void setProgramEnvironment() {
    setenv("TZ", built.timeZone, 1);
    setenv("ASAN_OPTIONS", built.sanitizerOptions, 1);
}
