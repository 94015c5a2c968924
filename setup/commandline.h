#pragma once

#include <QString>

// What the command line asks for. Option words are compared without regard to
// case; other words are ignored.
struct wzCommandLine
{
    bool help = false;     // "--help" as the first word after the program's path
    bool console = false;  // "-console"
    bool simulate = false; // "-simulate"
    QString root;          // the word after the last "-wzRoot" that has one
};

wzCommandLine ParseCommandLine(int argc, const char *const *argv);
