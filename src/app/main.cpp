#include "app/driver.h"
#include "screen/console.h"

int main() {
    consoleSetUp();
    runQuipz();
}
