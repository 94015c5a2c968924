/*
 * Appends an entry to the engine's copy or delete list by filling the slot at the current count
 * and then incrementing the count; a delete entry's crc32 field is left as it was.
 */
#include "support/packageentries.h"

void AppendCopyEntry(wzSetupConsole &engine, const QString &path, bool isFolder, std::int32_t crc32)
{
    wzPackageEntry &entry = engine.copyEntries[engine.copyCount++];
    entry.path = path;
    entry.isFolder = isFolder;
    entry.crc32 = crc32;
}

void AppendDeleteEntry(wzSetupConsole &engine, const QString &path, bool isFolder)
{
    wzPackageEntry &entry = engine.deleteEntries[engine.deleteCount++];
    entry.path = path;
    entry.isFolder = isFolder;
}
