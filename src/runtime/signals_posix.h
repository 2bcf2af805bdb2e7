// The POSIX signal policy's parts that other POSIX files share: the one list
// of the signals that end a process, as a companion watches them, and the
// system's own signals that the list takes in.
#pragma once

#include <span>

/// Has `handler` called for every signal whose default ends the process but
/// a fault of the program (the ones the run ends at, Ctrl-C among them), but
/// those ignored at the start, which stay ignored as under nohup. The
/// handler ends the process itself.
void watchEndingSignals(void (*handler)(int));

/// The signals of this system's own, beyond POSIX's, whose default ends the
/// process (signals_<platform>.cpp).
std::span<const int> ownEndingSignals();
