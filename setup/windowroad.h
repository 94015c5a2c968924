#pragma once

#include "setup/commandline.h"

// Opens the setup wizard and runs the event loop; returns the loop's exit code.
// argc must outlive the call: the application object keeps a reference to it.
int RunWindowRoad(int &argc, char **argv, const wzCommandLine &commandLine);
