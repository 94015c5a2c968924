/*
 * Checks the CTimeValue helpers: reading the clock, the local-time texts, differences in seconds,
 * interval checks, and conversion to and from FILETIME ticks. initTestCase fixes the local zone
 * before any other test runs, because every expected text depends on it. The other tests build
 * values straight from a seconds count through TimeAt and compare data-driven rows against the
 * helpers. The FILETIME rows go through FileTimeOf and TicksOf, so expected results can be written
 * as plain tick counts offset from kUnixEpochTicks.
 */
#include "foundation/timevalue.h"

#include <QtTest>

#include <ctime>
#include <limits>

namespace {

// 1970-01-01 as a FILETIME count of 100-ns ticks since 1601-01-01.
constexpr quint64 kUnixEpochTicks = 116444736000000000ULL;

// Splits a 64-bit tick count into FILETIME's low and high 32-bit halves; for example 0x100000005
// gives low 5 and high 1.
FILETIME FileTimeOf(quint64 ticks)
{
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Inverse of FileTimeOf: joins the high half shifted up 32 bits with the low half.
quint64 TicksOf(const FILETIME &fileTime)
{
    return (quint64(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

// Sets the seconds directly without reading the clock, so texts and differences can be checked at
// fixed instants.
CTimeValue TimeAt(qint64 seconds)
{
    CTimeValue time;
    time.seconds = seconds;
    return time;
}

} // namespace

class TestTimeValue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void constructors();
    void timeTexts_data();
    void timeTexts();
    void noTimeTexts_data();
    void noTimeTexts();
    void secondsBetween_data();
    void secondsBetween();
    void intervalElapsed_data();
    void intervalElapsed();
    void intervalElapsedWithoutNow();
    void fileTimeToTimeValue_data();
    void fileTimeToTimeValue();
    void timeValueToFileTime_data();
    void timeValueToFileTime();
};

void TestTimeValue::initTestCase()
{
    // Central European time with its summer time, given by rule so that no
    // zone database is needed.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // tzset makes the C library read TZ again; without it, local conversions could keep the zone
    // read earlier, and the rows expect UTC+1 in winter and UTC+2 in summer.
    tzset();
}

void TestTimeValue::constructors()
{
    // A default value and one built with false both hold zero seconds, which the text helpers
    // treat as no time.
    QCOMPARE(CTimeValue().seconds, qint64(0));
    QCOMPARE(CTimeValue(false).seconds, qint64(0));

    // Reading std::time before and after brackets both clock reads, so the check still holds if a
    // second boundary passes between calls.
    const qint64 before = std::time(nullptr);
    const CTimeValue now(true);
    CTimeValue current;
    CurrentTime(current);
    const qint64 after = std::time(nullptr);
    QVERIFY(now.seconds >= before && now.seconds <= after);
    QVERIFY(current.seconds >= before && current.seconds <= after);
}

void TestTimeValue::timeTexts_data()
{
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<QString>("logStamp");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("fileStamp");
    QTest::addColumn<QString>("dateTime");

    // 11:05:09 UTC plus two hours of summer time gives 13:05:09 local. The expected forms are
    // month.day. hh:mm.ss for the log stamp, yy-mm-dd for the date, mmdd_hhmmss for the file stamp
    // and an abbreviated month for the date-time text.
    QTest::newRow("summer afternoon") << qint64(1746011109) // 2025-04-30 11:05:09 UTC
                                      << "04.30. 13:05.09" << "25-04-30" << "0430_130509" << "Apr 30. 13:05.09";
    QTest::newRow("single digits") << qint64(1925085845) // 2031-01-02 02:04:05 UTC
                                   << "01.02. 03:04.05" << "31-01-02" << "0102_030405" << "Jan 02. 03:04.05";
    // 23:00 UTC on 29 February plus one hour of winter time is 00:00 on 1 March, so the texts must
    // come from local time, not UTC.
    QTest::newRow("local day after UTC day") << qint64(1709247600) // 2024-02-29 23:00:00 UTC
                                             << "03.01. 00:00.00" << "24-03-01" << "0301_000000"
                                             << "Mar 01. 00:00.00";
    // The value is above the signed 32-bit range, so it must be carried in 64 bits. The date is
    // expected as the year minus 2000, giving 105, not cut to two digits.
    QTest::newRow("year 2105") << qint64(4291743598) // 2105-12-31 22:59:58 UTC
                               << "12.31. 23:59.58" << "105-12-31" << "1231_235958" << "Dec 31. 23:59.58";
}

void TestTimeValue::timeTexts()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(QString, logStamp);
    QFETCH(QString, date);
    QFETCH(QString, fileStamp);
    QFETCH(QString, dateTime);

    const CTimeValue time = TimeAt(utcSeconds);
    // The log stamp is a fixed buffer with its own length; comparing both the text and the length
    // catches a length that disagrees with the written characters.
    const CFixedString<250> stamp = LogStampText(time);
    QCOMPARE(QString::fromLatin1(stamp.text, stamp.length), logStamp);
    QCOMPARE(int(stamp.length), logStamp.size());
    QCOMPARE(DateText(time), date);
    QCOMPARE(FileStampText(time), fileStamp);
    QCOMPARE(DateTimeText(time), dateTime);

    std::tm local{};
    LocalTimeOf(time, local);
    // Only the April row falls in summer time; the January, February and December rows are winter
    // time, so tm_isdst must be positive for that row alone.
    QCOMPARE(local.tm_isdst > 0, time.seconds == 1746011109);
}

void TestTimeValue::noTimeTexts_data()
{
    QTest::addColumn<qint64>("seconds");

    // Zero and negative seconds both count as no time; each text helper checked here is expected
    // to give "-.-" for them.
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-3600);
}

void TestTimeValue::noTimeTexts()
{
    QFETCH(qint64, seconds);

    const CTimeValue time = TimeAt(seconds);
    QCOMPARE(DateText(time), QStringLiteral("-.-"));
    QCOMPARE(FileStampText(time), QStringLiteral("-.-"));
    QCOMPARE(DateTimeText(time), QStringLiteral("-.-"));
}

void TestTimeValue::secondsBetween_data()
{
    QTest::addColumn<qint64>("earlier");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<int>("expected");

    const qint64 now = 1746011109;
    QTest::newRow("one day") << now - 86400 << now << 86400;
    QTest::newRow("same time") << now << now << 0;
    QTest::newRow("later before earlier") << now << now - 60 << -60;
    // An earlier value of zero or below yields 0 whatever the later value is, while a missing
    // later value with a valid earlier one yields the fixed 2000000000.
    QTest::newRow("earlier no time") << qint64(0) << now << 0;
    QTest::newRow("earlier negative") << qint64(-5) << now << 0;
    QTest::newRow("later no time") << now << qint64(0) << 2000000000;
    QTest::newRow("both no time") << qint64(0) << qint64(0) << 0;
    // A difference of 4999999999 does not fit an int, so it is expected to clamp to INT_MAX, and
    // the reversed order to INT_MIN.
    QTest::newRow("beyond 32 bits") << qint64(1) << qint64(5000000000) << std::numeric_limits<int>::max();
    QTest::newRow("beyond 32 bits, negative") << qint64(5000000000) << qint64(1) << std::numeric_limits<int>::min();
}

void TestTimeValue::secondsBetween()
{
    QFETCH(qint64, earlier);
    QFETCH(qint64, later);
    QFETCH(int, expected);

    QCOMPARE(SecondsBetween(TimeAt(earlier), TimeAt(later)), expected);
}

void TestTimeValue::intervalElapsed_data()
{
    QTest::addColumn<qint64>("lastOffset");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("expected");

    // Elapsed means now minus last is strictly greater than the interval: 60 seconds gone with an
    // interval of 60 gives false, and with 59 gives true.
    QTest::newRow("exactly the interval") << qint64(-60) << qint64(60) << true << false;
    QTest::newRow("one second more") << qint64(-60) << qint64(59) << true << true;
    QTest::newRow("one second more, no update") << qint64(-60) << qint64(59) << false << true;
    // A last time 10 seconds after now never counts as elapsed, even with a zero interval.
    QTest::newRow("last in the future") << qint64(10) << qint64(0) << true << false;
    QTest::newRow("zero interval, same time") << qint64(0) << qint64(0) << true << false;
    QTest::newRow("zero interval, one second") << qint64(-1) << qint64(0) << true << true;
}

void TestTimeValue::intervalElapsed()
{
    QFETCH(qint64, lastOffset);
    QFETCH(qint64, interval);
    QFETCH(bool, update);
    QFETCH(bool, expected);

    const CTimeValue now = TimeAt(1746011109);
    CTimeValue last = TimeAt(now.seconds + lastOffset);
    QCOMPARE(IntervalElapsed(last, interval, update, &now), expected);
    // last moves to now only when the interval elapsed and update is set; in every other row it
    // keeps its value.
    QCOMPARE(last.seconds, expected && update ? now.seconds : now.seconds + lastOffset);
}

void TestTimeValue::intervalElapsedWithoutNow()
{
    CTimeValue last = TimeAt(1);
    const qint64 before = std::time(nullptr);
    // Without a now argument the clock is read. Second 1 lies far in the past, so the check passes
    // and last takes a current time between before and the second clock read.
    QVERIFY(IntervalElapsed(last, 60, true));
    QVERIFY(last.seconds >= before && last.seconds <= std::time(nullptr));

    CTimeValue future = TimeAt(before + 3600);
    // A last time an hour ahead is not elapsed, so it must stay as it was.
    QVERIFY(!IntervalElapsed(future, 0, true));
    QCOMPARE(future.seconds, before + 3600);
}

void TestTimeValue::fileTimeToTimeValue_data()
{
    QTest::addColumn<qint64>("ticksFromEpoch");
    QTest::addColumn<qint64>("expected");

    // Rows give ticks relative to 1970, and the conversion is expected to truncate toward zero:
    // 9999999 gives 0, -5000000 gives 0 and -15000000 gives -1, not -2.
    QTest::newRow("epoch") << qint64(0) << qint64(0);
    QTest::newRow("one second") << qint64(10000000) << qint64(1);
    QTest::newRow("just under a second") << qint64(9999999) << qint64(0);
    QTest::newRow("half a second before") << qint64(-5000000) << qint64(0);
    QTest::newRow("one and a half before") << qint64(-15000000) << qint64(-1);
    QTest::newRow("2025") << qint64(1746011109) * 10000000 + 1234567 << qint64(1746011109);
    // The tick count of 1601 itself, zero ticks, must give -11644473600 seconds, so results before
    // 1970 keep their sign.
    QTest::newRow("1601") << -qint64(kUnixEpochTicks) << qint64(-11644473600);
}

void TestTimeValue::fileTimeToTimeValue()
{
    QFETCH(qint64, ticksFromEpoch);
    QFETCH(qint64, expected);

    // Starting from 42 shows that the conversion overwrites seconds, including when the result is
    // 0.
    CTimeValue time = TimeAt(42);
    // quint64 addition of a negative offset wraps modulo 2^64 and lands below the epoch; for
    // example -5000000 gives kUnixEpochTicks - 5000000.
    FileTimeToTimeValue(FileTimeOf(kUnixEpochTicks + quint64(ticksFromEpoch)), time);
    QCOMPARE(time.seconds, expected);
}

void TestTimeValue::timeValueToFileTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<quint64>("expectedTicks");

    QTest::newRow("epoch") << qint64(0) << kUnixEpochTicks;
    QTest::newRow("2025") << qint64(1746011109) << kUnixEpochTicks + quint64(1746011109) * 10000000;
    QTest::newRow("beyond 2038") << qint64(4291743598) << kUnixEpochTicks + quint64(4291743598) * 10000000;
    // The seconds count as unsigned 32 bits.
    QTest::newRow("minus one") << qint64(-1) << kUnixEpochTicks + quint64(0xFFFFFFFF) * 10000000;
    // Only the low 32 bits of 0x100000005 survive, so the ticks are those of 5 seconds past 1970.
    QTest::newRow("beyond 2106") << qint64(0x100000005) << kUnixEpochTicks + quint64(5) * 10000000;
}

void TestTimeValue::timeValueToFileTime()
{
    QFETCH(qint64, seconds);
    QFETCH(quint64, expectedTicks);

    // Starting both halves at 1 shows that the conversion writes each of them.
    FILETIME fileTime{1, 1};
    TimeValueToFileTime(seconds, fileTime);
    QCOMPARE(TicksOf(fileTime), expectedTicks);

    CTimeValue back;
    FileTimeToTimeValue(fileTime, back);
    // The round trip returns the seconds reduced to unsigned 32 bits: -1 comes back as 4294967295,
    // and 0x100000005 as 5.
    QCOMPARE(back.seconds, qint64(quint32(seconds)));
}

QTEST_GUILESS_MAIN(TestTimeValue)
#include "tst_timevalue.moc"
