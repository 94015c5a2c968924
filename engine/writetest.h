#pragma once

#include "platform/win32.h"

#include <QLatin1String>
#include <QString>

// The write test's dummies in the program folders, relative to the root; the
// Windows dummy's path is the longer one.
const QLatin1String kWindowsDummy("bin/win64/setupRenameTest.exe");
const QLatin1String kLinuxDummy("bin/lx64/setupRenameTest");

// The dummies are written through an 8-bit path that holds 250 bytes, which
// cannot carry every path: ERROR_FILENAME_EXCED_RANGE for one that would be
// cut, ERROR_INVALID_NAME for one with characters that Latin-1 lacks, else
// ERROR_SUCCESS.
DWORD DummyPathProblem(const QString &path);

// The write test's failure for the path, with the system's text of the reason.
QString WriteAccessFailureText(const QString &path, DWORD reason);
