#pragma once

#include "engine/wzsetupconsole.h"

#include <QString>

#include <cstdint>

// Entries of the package's lists as Init reads them: paths relative to the
// root, in Windows form.
void AppendCopyEntry(wzSetupConsole &engine, const QString &path, bool isFolder = false, std::int32_t crc32 = 0);
void AppendDeleteEntry(wzSetupConsole &engine, const QString &path, bool isFolder = false);
