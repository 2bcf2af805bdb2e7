// The operator's screen.
#pragma once

/// Sets the console up for the run, before anything is drawn.
void consoleSetUp();

/// Closes the console at the end of every run, complete or failed.
void consoleClose();
