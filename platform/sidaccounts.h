#pragma once

#include "platform/win32security.h"

// Inside the layer: which host account a SID names.

enum class SidAccountKind {
    Everyone, // World and Authenticated Users
    Root,     // SYSTEM and BUILTIN\Administrators
    User,     // S-1-22-1-uid
    Group,    // S-1-22-2-gid
    Unmapped,
};

struct SidAccount
{
    SidAccountKind kind;
    DWORD id; // uid or gid
};

SidAccount HostAccountOfSid(PSID sid);
