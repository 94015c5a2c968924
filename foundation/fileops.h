#pragma once

#include "foundation/fixedstring.h"
#include "foundation/timevalue.h"

#include <QString>

#include <cstdint>

// Testing, creating, stamping and deleting files and folders. Failures are
// false (the last error tells why) or, for RemoveFile, an error text.

bool FileExists(QString path);
bool FileExists(const CFixedWString<500> &path);
bool FolderExists(QString path);
bool CreateFolderPath(QString path);
QString RemoveFile(QString path);
bool RemoveEmptyFolder(QString path);
bool GetFileTimeAndSize(QString path, CTimeValue *time = nullptr, std::int64_t *size = nullptr);
bool GetFileTimeAndSize(const CFixedWString<500> &path, CTimeValue *time = nullptr,
                        std::int64_t *size = nullptr);
bool SetFileTimes(QString path, const CTimeValue *time = nullptr);
bool AppendLineToFile(const CFixedString<250> &path, const CFixedString<5000> &text);
