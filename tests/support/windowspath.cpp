/*
 * Converts between host slash paths and backslash Windows form by plain character replacement,
 * with no drive letter added.
 */
#include "support/windowspath.h"

QString WindowsPath(const QString &hostPath)
{
    return QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString WindowsFolder(const QString &hostPath)
{
    QString path = WindowsPath(hostPath);
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    return path;
}

QString HostFile(const QString &hostFolder, const QString &windowsRelative)
{
    // hostFolder must end in '/', since nothing is inserted between the two parts.
    return hostFolder + QString(windowsRelative).replace(QLatin1Char('\\'), QLatin1Char('/'));
}
