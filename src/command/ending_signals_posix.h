// The signals that end a command, as the companions' POSIX files watch them.
#pragma once

/// Has `handler` called for the signals that end a command (SIGINT,
/// SIGTERM, SIGHUP, SIGQUIT), but those ignored at the start, which stay
/// ignored as under nohup. The handler ends the process itself.
void watchEndingSignals(void (*handler)(int));
