/*
 * Keeps points in time as whole seconds since 1970 and turns them into local-time texts, ages and
 * FILETIME values. A value of zero or fewer seconds counts as no time, so the text functions give
 * a placeholder for it and SecondsBetween gives fixed results. The texts all go through
 * LocalTimeOf and two-digit fields. The FILETIME conversions shift by the epoch difference and
 * scale by the ticks per second.
 */
#include "foundation/timevalue.h"

#include <QLatin1Char>
#include <QLatin1String>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace {

// Seconds from 1601-01-01 (FILETIME) to 1970-01-01, and FILETIME ticks per second.
constexpr std::int64_t kEpochDifferenceSeconds = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

// Returned when the later point is no time: far enough to pass every age test.
constexpr std::int32_t kNoLaterTimeSeconds = 2000000000;

const QLatin1String kNoTimeText("-.-");

const char *const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsTime(const CTimeValue &time)
{
    // Zero and negative seconds both count as no time, including the 1970 start itself.
    return time.seconds > 0;
}

// Fills the placeholders one after the other, each number two digits wide.
QString WithTwoDigitNumbers(QString pattern, std::initializer_list<int> numbers)
{
    // Each arg call fills the lowest placeholder still left, so the numbers must come in
    // placeholder order. A number with more than two digits is not cut.
    for (const int number : numbers)
        pattern = pattern.arg(number, 2, 10, QLatin1Char('0'));
    return pattern;
}

} // namespace

CTimeValue::CTimeValue(bool now)
{
    if (now)
        CurrentTime(*this);
}

void CurrentTime(CTimeValue &now)
{
    now.seconds = static_cast<std::int64_t>(std::time(nullptr));
}

void LocalTimeOf(const CTimeValue &time, std::tm &local)
{
    const std::time_t seconds = static_cast<std::time_t>(time.seconds);
    localtime_r(&seconds, &local);
}

CFixedString<250> LogStampText(const CTimeValue &time)
{
    std::tm local{};
    LocalTimeOf(time, local);
    CFixedString<250> stamp;
    // The output is bounded by the buffer, and UpdateLength then recounts it. For example, 5 March
    // 09:07:03 gives "03.05. 09:07.03".
    std::snprintf(stamp.text, sizeof stamp.text, "%02d.%02d. %02d:%02d.%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    stamp.UpdateLength();
    return stamp;
}

QString DateText(const CTimeValue &time)
{
    if (!IsTime(time))
        return kNoTimeText;
    std::tm local{};
    LocalTimeOf(time, local);
    // tm_year counts from 1900, so subtracting 100 leaves the years since 2000. For example, 2024
    // gives 124 - 100 = 24, and 2005 gives "05".
    return WithTwoDigitNumbers(QStringLiteral("%1-%2-%3"),
                               {local.tm_year - 100, local.tm_mon + 1, local.tm_mday});
}

QString FileStampText(const CTimeValue &time)
{
    if (!IsTime(time))
        return kNoTimeText;
    std::tm local{};
    LocalTimeOf(time, local);
    // For example, 5 March 09:07:03 gives "0305_090703".
    return WithTwoDigitNumbers(QStringLiteral("%1%2_%3%4%5"),
                               {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

QString DateTimeText(const CTimeValue &time)
{
    if (!IsTime(time))
        return kNoTimeText;
    std::tm local{};
    LocalTimeOf(time, local);
    // The month name takes %1 first, so the four numbers then fill %2 to %5. For example, this
    // gives "Mar 05. 09:07.03".
    const QString withMonth = QStringLiteral("%1 %2. %3:%4.%5").arg(QLatin1String(kMonthNames[local.tm_mon]));
    return WithTwoDigitNumbers(withMonth, {local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

std::int32_t SecondsBetween(const CTimeValue &earlier, const CTimeValue &later)
{
    if (!IsTime(earlier))
        return 0;
    if (!IsTime(later))
        return kNoLaterTimeSeconds;
    // Kept within range so that a far-off time never flips the sign.
    const std::int64_t difference = later.seconds - earlier.seconds;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        difference, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool IntervalElapsed(CTimeValue &last, std::int64_t intervalSeconds, bool update, const CTimeValue *now)
{
    const CTimeValue current = now ? *now : CTimeValue(true);
    // The interval counts as elapsed only when strictly passed. With last 100 and an interval of
    // 60, a current time of 160 gives false and 161 gives true. Only a true result with update set
    // moves last.
    if (last.seconds + intervalSeconds >= current.seconds)
        return false;
    if (update)
        last = current;
    return true;
}

void FileTimeToTimeValue(const FILETIME &fileTime, CTimeValue &time)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(fileTime.dwHighDateTime) << 32)
                                | fileTime.dwLowDateTime;
    // Division truncates toward zero. For example, ticks of 116444736000000000 + 50000000 give 5
    // seconds.
    time.seconds = (static_cast<std::int64_t>(ticks) - kEpochDifferenceSeconds * kTicksPerSecond)
                   / kTicksPerSecond;
}

// The seconds are read as unsigned 32 bits, which reaches to the year 2106.
void TimeValueToFileTime(std::int64_t seconds, FILETIME &fileTime)
{
    const std::uint64_t ticks = (static_cast<std::uint32_t>(seconds) + static_cast<std::uint64_t>(kEpochDifferenceSeconds))
                                * static_cast<std::uint64_t>(kTicksPerSecond);
    fileTime.dwLowDateTime = static_cast<DWORD>(ticks);
    fileTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
