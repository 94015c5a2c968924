#pragma once

#include "setup/commandline.h"

// Prints the help text; the closing prompt only when attached to the caller's console.
void PrintHelp(bool attached);

// Installs or updates without a window and reports on standard output.
// Returns the exit code: 0 after a successful run, -1 otherwise.
// argc must outlive the call: the application object keeps a reference to it.
int RunConsoleRoad(int &argc, char **argv, const wzCommandLine &commandLine);
