/*
 * Returns a host file's permission and setuid, setgid and sticky bits from stat, or 0 when stat
 * fails.
 */
#include "support/filemode.h"

#include <QFile>

#include <sys/stat.h>

mode_t ModeOf(const QString &hostPath)
{
    struct stat info;
    return ::stat(QFile::encodeName(hostPath).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
