// The yardstick for a run's cost: a process that does nothing, built with the
// same compiler and flags as quipz.
int main() {
    return 0;
}
