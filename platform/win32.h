#pragma once

// The Win32 calls of the program. On Windows this header would include the
// system header; on this host every declaration comes from our stand-in layer,
// implemented over POSIX. The subsystems include this header and nothing else
// of the platform.

#include "platform/win32types.h"
#include "platform/win32errors.h"
#include "platform/win32system.h"
#include "platform/win32files.h"
#include "platform/win32search.h"
#include "platform/win32security.h"
#include "platform/win32console.h"
#include "platform/streamcopy.h"
#include "platform/hostpath.h"
#include "platform/confinement.h"
#include "platform/plainfiles.h"
#include "platform/ownfile.h"
