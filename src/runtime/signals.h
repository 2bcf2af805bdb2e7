// The process's signal policy: what the operator's break, and every signal
// or console event that would stop or end the process, does to a run. Each
// platform has its own signals_<platform>.cpp here, chosen by CMake: POSIX
// signals on Linux, the console's control events on Windows.
//
// The policy is the process's, not the console's: it is in force from the
// start of a run, with or without a terminal. What only other modules can do
// at an end by a signal (put the terminal back, throw away the new
// bulletin's file) they hand in as hooks, since the runtime links nothing
// above it.
#pragma once

// The policy: the operator's break (Ctrl-C; Ctrl-Break too on Windows) is
// noted for the console and the file calls to act on (noteInterrupt); every
// other signal or event whose default would end the process (the real-time
// signals too) ends the run at once with status 255, after the terminal is
// put back (see setTerminalRestorer) and `discardUnfinished` has thrown away
// the new bulletin's file; a fault of the program (POSIX) does the same,
// then ends the run as the system would have; a signal the run was started
// with ignored stays ignored. `discardUnfinished` is called from a signal
// handler or the console events' thread; nullptr stands for nothing.
/// Starts the process's signal policy, once, before the terminal is touched.
void watchSignals(void (*discardUnfinished)());

/// How an end by a signal puts the terminal back: the console sets
/// `restoreTerminal` once it draws on one. It is called from a signal
/// handler, or from the console events' thread, so it must be safe there.
/// Until it is set, and with nullptr, there is no terminal to put back.
void setTerminalRestorer(void (*restoreTerminal)());

/// Where the system has job control (Linux), Ctrl-Z stops the run: the
/// console hands its terminal back first (`beforeStop`) and takes it again
/// when the run goes on (`afterResume`), both from the signal's handler.
/// Watched from this call on; without it, a stop is the system's own. The
/// hosts without job control ignore this.
void watchStops(void (*beforeStop)(), void (*afterResume)());

/// Holds a stop off while `held` (so that the handler of Ctrl-Z, which
/// draws, does not cut into the console's drawing), and lets it come once
/// not. Does nothing where there is no job control.
void holdStops(bool held);
