// Test support: what the end-to-end tests run, and the environment they run
// it in, as this build sets them.
#pragma once

#include <string>

/// The files the build made for the end-to-end tests, as absolute paths,
/// and the environment of every program they start. The build writes them
/// into a source of their own (tests/e2e.cmake): no test's object names a
/// folder of this build, so that a build in another folder takes every test
/// from the compiler cache. A file a build does not make is "".
struct BuiltFiles {
    const char* quipz;
    const char* check;
    const char* view;
    const char* import;
    /// The quip file of the sources' samples.
    const char* sampleQuips;
    /// The shell words that start a built program before its path: a cross
    /// build's emulator (wine for the Windows build), each quoted, with a
    /// space after; "" in a native build.
    const char* emulator;
    /// The Windows build's wine prefixes (tests/wine_server.sh).
    const char* wineDir;
    /// The libraries the fault and terminal tests preload into the program.
    const char* interruptAtQuipOpen;
    const char* malformedDirectoryRecord;
    /// The time zone every program runs in unless a test gives its own:
    /// the test's expectations are written for it.
    const char* timeZone;
    /// ASAN_OPTIONS for every program of a sanitizer build: leaks are not
    /// checked, as the tests take descriptors away and kill runs under
    /// strace; the link order is not checked, as the tests preload into it.
    const char* sanitizerOptions;
};

extern const BuiltFiles built;

/// Sets the environment above in this process, for it and every program it
/// starts (runInDirectory does so in each shell it starts).
void setProgramEnvironment();

/// A device that takes no byte, for a run to write to: as root a node of
/// the test's own, `folder`/full, made with the full device's numbers, so
/// that a fault under test (a file renamed over it, its mode given) breaks
/// the test and not the machine; else the system's, which a run without
/// privileges cannot change.
std::string fullDeviceIn(const std::string& folder);
