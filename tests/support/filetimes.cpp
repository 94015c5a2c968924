/*
 * Reads and sets a host file's times in whole seconds through stat and utimensat.
 */
#include "support/filetimes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

time_t ModificationTime(const QString &hostPath)
{
    // Zero-initialised, so a failed stat yields 0 instead of an undefined time.
    struct stat info {};
    ::stat(QFile::encodeName(hostPath).constData(), &info);
    return info.st_mtime;
}

time_t AccessTime(const QString &hostPath)
{
    struct stat info {};
    ::stat(QFile::encodeName(hostPath).constData(), &info);
    return info.st_atime;
}

void SetModificationTime(const QString &hostPath, time_t seconds)
{
    // Both the access time and the modification time are set to the same whole second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(hostPath).constData(), times, 0);
}
