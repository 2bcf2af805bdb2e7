// A yardstick beside the bare process: one that only sleeps a second, as a
// run of quipz does in its splash screen, so that what the sleep itself costs
// (a timer, two trips through the scheduler) is not taken for quipz's work.
// Built with the same compiler and flags as quipz.
#include <ctime>

int main() {
    timespec second{1, 0};
    return nanosleep(&second, nullptr) == 0 ? 0 : 1;
}
