#pragma once

// Inside the layer: how a call ends. Every call sets the last error, and
// ERROR_SUCCESS when it succeeds, so that no earlier failure outlives it.

#include "platform/win32errors.h"

inline BOOL Succeed()
{
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

inline BOOL FailWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// For a code that names the step that failed rather than why: the code's
// message then also gives the host's reason, the errno. Defined with the
// last error.
void SetLastErrorWithCause(DWORD errorCode, int error);

inline BOOL FailWithCause(DWORD errorCode, int error)
{
    SetLastErrorWithCause(errorCode, error);
    return FALSE;
}

// The host path tells a missing file from a missing folder.
inline BOOL FailWithErrno(int error, const char *hostPath = nullptr)
{
    SetLastErrorFromErrno(error, hostPath);
    return FALSE;
}
