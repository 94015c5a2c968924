#pragma once

#include <functional>
#include <vector>

// Host calls that fail on demand, for the layer's handling of failures that
// no file provokes (a statx, an fstat or a readlink that fails on an open
// descriptor). A forked child of the test installs a seccomp filter that makes
// the chosen system calls fail with an errno, runs a check there and ends
// with its result; the test process itself is never filtered.
struct FailingCall
{
    enum class When { Always, ArgumentIs, ArgumentHasBits };

    long number = -1;  // the system call (SYS_...)
    int error = 0;
    When when = When::Always;
    unsigned argument = 0;  // which argument, for the other cases
    unsigned value = 0;     // compared with its low 32 bits
};
using FailingCalls = std::vector<FailingCall>;

enum class ChildResult { Passed, Failed, Unsupported };

// Runs check in a forked child in which the calls fail; Unsupported where
// the filter cannot be installed (another architecture, no seccomp).
ChildResult RunWithFailingCalls(const FailingCalls &calls, const std::function<bool()> &check);
