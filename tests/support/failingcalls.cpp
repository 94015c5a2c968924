/*
 * Builds a seccomp BPF program that fails the listed system calls with their errno values, and
 * runs a check in a forked child under that program. The program lets any other architecture
 * through, then checks one rule per call in list order, and allows whatever matches no rule. The
 * child reports through its exit status: 0 passed, 1 failed, 77 filter not installed.
 */
#include "support/failingcalls.h"

#include <cstddef>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exit status of a child that could not install its filter.
constexpr int kUnsupportedStatus = 77;
// Each seccomp_data argument is 8 bytes wide; loading a 32-bit word at its offset gives the low
// half on little-endian x86-64.
constexpr unsigned kArgumentBytes = 8;

// System call numbers are checked for this architecture only.
bool IsX8664()
{
    utsname system;
    return ::uname(&system) == 0 && std::strcmp(system.machine, "x86_64") == 0;
}

sock_filter Statement(unsigned short code, unsigned value)
{
    return sock_filter{code, 0, 0, value};
}

sock_filter Jump(unsigned short code, unsigned value, unsigned char ifTrue, unsigned char ifFalse)
{
    return sock_filter{code, ifTrue, ifFalse, value};
}

unsigned Offset(std::size_t offset)
{
    return static_cast<unsigned>(offset);
}

// Loads and compares the call's number, then, where asked, the low half of
// one argument, and fails the call; anything else goes to the next rule.
void AddRule(std::vector<sock_filter> &program, const FailingCall &call)
{
    const bool checksArgument = call.when != FailingCall::When::Always;
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, Offset(offsetof(seccomp_data, nr))));
    // A mismatch skips the rest of this rule: 3 instructions (argument load, argument test,
    // return) when an argument is checked, otherwise only the return.
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call.number), 0, checksArgument ? 3 : 1));
    if (checksArgument) {
        program.push_back(
            Statement(BPF_LD | BPF_W | BPF_ABS, Offset(offsetof(seccomp_data, args) + call.argument * kArgumentBytes)));
        const unsigned short test = call.when == FailingCall::When::ArgumentIs ? BPF_JEQ : BPF_JSET;
        // ArgumentIs needs equality; ArgumentHasBits fails the call if any bit of value is set. A
        // false test skips the return and falls through to the next rule.
        program.push_back(Jump(BPF_JMP | test | BPF_K, call.value, 0, 1));
    }
    // The errno is masked to SECCOMP_RET_DATA so it cannot spill into the action bits.
    program.push_back(
        Statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.error) & SECCOMP_RET_DATA)));
}

std::vector<sock_filter> Program(const FailingCalls &calls)
{
    std::vector<sock_filter> program;
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, Offset(offsetof(seccomp_data, arch))));
    // A true test skips one instruction past the allow; any other architecture is allowed through.
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    for (const FailingCall &call : calls)
        AddRule(program, call);
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

}  // namespace

ChildResult RunWithFailingCalls(const FailingCalls &calls, const std::function<bool()> &check)
{
    if (!IsX8664())
        return ChildResult::Unsupported;
    std::vector<sock_filter> program = Program(calls);
    const pid_t child = ::fork();
    if (child == 0) {
        const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
        // Without privileges, the kernel only accepts a filter after PR_SET_NO_NEW_PRIVS is set.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
            ::_exit(kUnsupportedStatus);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait or a child killed by a signal all count as Failed.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildResult::Failed;
    if (WEXITSTATUS(status) == kUnsupportedStatus)
        return ChildResult::Unsupported;
    return WEXITSTATUS(status) == 0 ? ChildResult::Passed : ChildResult::Failed;
}
