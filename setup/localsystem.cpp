/*
 * Gathers the computer name and the edition type for the installation checks. GetLocalHostName
 * asks GetComputerNameW and passes the answer, or an empty name on failure, to LocalHostNameOf,
 * which shortens and narrows it into a fixed string. IsWorkstationEdition reads the product type
 * from the extended version record.
 */
#include "setup/localsystem.h"

#include "platform/win32.h"

#include <cstring>

namespace {

constexpr int kNameBufferLength = 255;
constexpr int kMaxHostNameBytes = 499;

} // namespace

CFixedString<500> GetLocalHostName()
{
    WCHAR buffer[kNameBufferLength + 1] = {};
    // The size passed excludes the array's extra slot, which keeps the name terminated.
    DWORD size = kNameBufferLength;
    QString name;
    if (GetComputerNameW(buffer, &size))
        name = QString::fromUtf16(buffer, static_cast<int>(size));
    return LocalHostNameOf(name);
}

CFixedString<500> LocalHostNameOf(const QString &computerName)
{
    QString name = computerName;
    const int dot = name.indexOf(QLatin1Char('.'));
    // "pc1.corp.local" becomes "pc1", while ".host" has its dot at 0 and stays whole.
    if (dot > 0)
        name.truncate(dot);
    if (name.isEmpty() || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("NoHostNameSet_");

    CFixedString<500> result;
    const int count = qMin(name.size(), kMaxHostNameBytes);
    // The unit U+0141 keeps only its low byte 0x41 and becomes 'A'.
    for (int i = 0; i < count; ++i)
        result.text[i] = static_cast<char>(name.at(i).unicode() & 0xff);
    result.SetLength(static_cast<std::int16_t>(count));
    return result;
}

bool IsWorkstationEdition()
{
    OSVERSIONINFOEXW version;
    std::memset(&version, 0, sizeof version);
    // Zeroed first, so the fields the call leaves unset read 0. This size asks for the extended
    // record, and any other size fails.
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.wProductType == VER_NT_WORKSTATION;
}
