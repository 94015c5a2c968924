/*
 * Finds the share behind a drive letter through WNetGetConnectionW and splices it into a drive
 * path. A remembered but disconnected mapping still gives its name, and any other failure gives an
 * empty string.
 */
#include "setup/mappeddrive.h"

#include "platform/win32.h"

QString RemoteNameOfDrive(QChar driveLetter)
{
    const QString device = QString(driveLetter) + QLatin1Char(':');
    constexpr DWORD kRemoteNameSize = 200;
    WCHAR remoteName[kRemoteNameSize + 1] = {};
    DWORD size = kRemoteNameSize;
    const DWORD result = WNetGetConnectionW(reinterpret_cast<LPCWSTR>(device.utf16()), remoteName, &size);
    if (result != ERROR_SUCCESS && result != ERROR_CONNECTION_UNAVAIL)
        return QString();
    return QString::fromUtf16(remoteName);
}

QString OnShare(const QString &remoteName, const QString &drivePath)
{
    return remoteName + drivePath.mid(2);
}
