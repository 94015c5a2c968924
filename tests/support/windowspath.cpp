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
