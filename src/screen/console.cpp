#include "screen/console.h"

// The run does not draw on the operator's screen yet; set-up and close have
// nothing to do.
void consoleSetUp() {}

void consoleClose() {}
