// The run from start to exit.
#pragma once

/// Runs the program once in the current directory: picks a quip pair from
/// "QUIPZ.TXT" and writes "QUIPZ.BBS". Ends the process: status 0 after a
/// complete run, the failure's code after a failed file operation.
[[noreturn]] void runQuipz();
