#include "platform/win32system.h"

#include "platform/win32errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <unistd.h>

extern char **environ;

namespace {

// The ANSI code page of this host is Latin-1; host paths are in the file
// system's encoding.
QByteArray AnsiWindowsPath(const QByteArray &hostPath)
{
    return QFile::decodeName(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
}

DWORD CopyCut(const QByteArray &text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(text.size());
    if (length < size) {
        std::memcpy(buffer, text.constData(), length + 1);
        SetLastError(ERROR_SUCCESS);
        return length;
    }
    std::memcpy(buffer, text.constData(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Windows compares variable names without regard to case; an exact match wins.
QString EnvironmentValue(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    if (key.isEmpty() || key.contains('='))
        return QString();
    if (const char *value = std::getenv(key.constData()))
        return QString::fromLocal8Bit(value);
    for (char **entry = environ; *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        if (equals && QString::fromLocal8Bit(*entry, int(equals - *entry)).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLocal8Bit(equals + 1);
    }
    return QString();
}

QString NetBiosName()
{
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(MAX_COMPUTERNAME_LENGTH).toUpper();
}

template <typename Record>
void FillVersion(Record &record)
{
    record.dwMajorVersion = 6;
    record.dwMinorVersion = 2;
    record.dwBuildNumber = 9200;
    record.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::fill(std::begin(record.szCSDVersion), std::end(record.szCSDVersion), WCHAR(0));
}

} // namespace

void Sleep(DWORD milliseconds)
{
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char link[4096];
    const ssize_t length = ::readlink("/proc/self/exe", link, sizeof link - 1);
    if (length <= 0) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return CopyCut(AnsiWindowsPath(QByteArray(link, static_cast<int>(length))), fileName, size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char current[4096];
    if (!::getcwd(current, sizeof current)) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    const QByteArray path = AnsiWindowsPath(QByteArray(current));
    if (static_cast<DWORD>(path.size()) >= size || !buffer)
        return static_cast<DWORD>(path.size()) + 1;
    std::memcpy(buffer, path.constData(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

int _wdupenv_s(WCHAR **buffer, size_t *length, LPCWSTR name)
{
    if (!buffer || !length || !name)
        return EINVAL;
    *buffer = nullptr;
    *length = 0;
    const QString value = EnvironmentValue(QString::fromUtf16(name));
    if (value.isEmpty())
        return 0;
    const size_t units = static_cast<size_t>(value.size()) + 1;
    auto *copy = static_cast<WCHAR *>(std::malloc(units * sizeof(WCHAR)));
    if (!copy)
        return ENOMEM;
    std::memcpy(copy, value.utf16(), units * sizeof(WCHAR));
    *buffer = copy;
    *length = units;
    return 0;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QString name = NetBiosName();
    const DWORD count = static_cast<DWORD>(name.size());
    if (!buffer || *size <= count) {
        *size = count + 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.utf16(), (count + 1) * sizeof(WCHAR));
    *size = count;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation)
{
    if (!versionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller's record may be either kind; its first field tells which.
    DWORD recordSize = 0;
    std::memcpy(&recordSize, versionInformation, sizeof recordSize);
    if (recordSize == sizeof(OSVERSIONINFOEXW)) {
        auto *record = reinterpret_cast<OSVERSIONINFOEXW *>(versionInformation);
        FillVersion(*record);
        record->wServicePackMajor = 0;
        record->wServicePackMinor = 0;
        record->wSuiteMask = 0;
        record->wProductType = VER_NT_SERVER;
        record->wReserved = 0;
    } else if (recordSize == sizeof(OSVERSIONINFOW)) {
        FillVersion(*versionInformation);
    } else {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD WNetGetConnectionW(LPCWSTR, LPWSTR, LPDWORD)
{
    SetLastError(ERROR_NOT_CONNECTED);
    return ERROR_NOT_CONNECTED;
}
