/*
 * Declares a whole-second point in time and the free functions on it: reading the current and
 * local time, formatting it as text, measuring the seconds between values or whether an interval
 * has passed, and converting to and from FILETIME.
 */
#pragma once

#include "foundation/fixedstring.h"

#include <QString>

#include <cstdint>
#include <ctime>

// A point in time as seconds since 1970-01-01 UTC; 0 or less means no time.
class CTimeValue
{
public:
    CTimeValue() = default;
    explicit CTimeValue(bool now);

    std::int64_t seconds = 0;
};

void CurrentTime(CTimeValue &now);
void LocalTimeOf(const CTimeValue &time, std::tm &local);

CFixedString<250> LogStampText(const CTimeValue &time);
QString DateText(const CTimeValue &time);
QString FileStampText(const CTimeValue &time);
QString DateTimeText(const CTimeValue &time);

std::int32_t SecondsBetween(const CTimeValue &earlier, const CTimeValue &later);
bool IntervalElapsed(CTimeValue &last, std::int64_t intervalSeconds, bool update,
                     const CTimeValue *now = nullptr);

void FileTimeToTimeValue(const FILETIME &fileTime, CTimeValue &time);
// Takes bare seconds rather than a CTimeValue, unlike its inverse above.
void TimeValueToFileTime(std::int64_t seconds, FILETIME &fileTime);
