#pragma once

#include "foundation/fixedstring.h"

#include <QString>

// The running executable's folder with a trailing backslash; empty when none
// could be found. The fall-back is the program's first argument.
CAnsiPath GetExecutableFolder(const char *fallbackPath = nullptr);
bool FindExecutableFolder(CAnsiPath &folder, const char *fallbackPath);
// What FindExecutableFolder decides from the texts it reads: the module path
// (empty when the system gave none) and the current folder (empty when it
// could not be read).
bool ExecutableFolderOf(CAnsiPath &folder, const CAnsiPath &modulePath, const char *fallbackPath,
                        const CAnsiPath &currentFolder);
CAnsiPath UpOneFolder(CAnsiPath path);

QString GetEnvVariable(const QString &name);
void SleepMs(int milliseconds);

// Nothing to do on this platform; returns an error text, empty on success.
QString SetExecutableRights(const QString &folder);
