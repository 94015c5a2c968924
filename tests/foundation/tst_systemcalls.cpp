/*
 * Tests the system-call helpers: UpOneFolder, ExecutableFolderOf with its fallback path and
 * current folder, GetEnvVariable's mapping of ProgramFiles, SleepMs and SetExecutableRights. A
 * nanosleep defined in this file stands in for the C library's. While countWaitsOnly is set it
 * only counts calls, so the SleepMs rows can check that no wait was asked for. cleanup() unsets
 * the variables after each test so that rows do not leak into each other.
 */
#include "foundation/systemcalls.h"

#include "support/windowspath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

namespace {

QByteArray TextOf(const CFixedString<250> &text)
{
    // Copies exactly length bytes, so the comparison ignores anything past the end of the text.
    return QByteArray(text.text, text.length);
}

// These are the names the getEnvVariable rows may set; cleanup() unsets each of them.
const char *const kVariables[] = {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)", "WZ_TEST_VARIABLE"};

// While set, a wait that this process asks of the system is counted instead of
// waited for, so that a wait that should not happen fails the test at once.
std::atomic<bool> countWaitsOnly{false};
// Reset to zero right before each counted call.
std::atomic<int> countedWaits{0};

} // namespace

// Every wait of this process comes here before the C library's.
extern "C" int nanosleep(const timespec *request, timespec *remaining)
{
    // Counting mode returns success without waiting.
    if (countWaitsOnly) {
        ++countedWaits;
        return 0;
    }
    // The wait is relative, as flags is 0. clock_nanosleep returns its error number instead of
    // setting errno, so the result is turned into nanosleep's -1 and errno.
    const int error = ::clock_nanosleep(CLOCK_REALTIME, 0, request, remaining);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

class TestSystemCalls : public QObject
{
    Q_OBJECT

private slots:
    void upOneFolder_data();
    void upOneFolder();
    void executableFolderOf_data();
    void executableFolderOf();
    void executableFolderOfRunningProgram();

    void cleanup();
    void getEnvVariable_data();
    void getEnvVariable();

    void sleepMsWaitsAtLeastTheTime();
    void sleepMsReturnsAtOnceWithoutTime_data();
    void sleepMsReturnsAtOnceWithoutTime();
    void setExecutableRightsChangesNothing();
};

void TestSystemCalls::upOneFolder_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("file in folder") << QByteArray("C:\\tools\\setup.exe") << QByteArray("C:\\tools\\");
    // A folder with a trailing backslash goes up to its parent, while a drive root stays as it is.
    QTest::newRow("folder") << QByteArray("C:\\tools\\") << QByteArray("C:\\");
    QTest::newRow("folder without backslash") << QByteArray("C:\\tools") << QByteArray("C:\\");
    QTest::newRow("drive root stays") << QByteArray("C:\\") << QByteArray("C:\\");
    QTest::newRow("file on share") << QByteArray("\\\\server\\share\\setup.exe")
                                   << QByteArray("\\\\server\\share\\");
    QTest::newRow("share keeps its name") << QByteArray("\\\\server\\share\\")
                                          << QByteArray("\\\\server\\share\\");
    // A lone server name only gains a trailing backslash.
    QTest::newRow("server alone") << QByteArray("\\\\server") << QByteArray("\\\\server\\");
    QTest::newRow("rooted folder") << QByteArray("\\tools") << QByteArray("\\tools\\");
    QTest::newRow("relative") << QByteArray("bin\\setup.exe") << QByteArray("bin\\");
    // A name with no backslash gets one appended: "setup.exe" becomes "setup.exe\".
    QTest::newRow("no backslash") << QByteArray("setup.exe") << QByteArray("setup.exe\\");
    QTest::newRow("shorter than 3") << QByteArray("C:") << QByteArray("C:");
    // At the full 250 bytes there is no room for the backslash, so the text comes back unchanged.
    QTest::newRow("full capacity gets no backslash") << QByteArray(250, 'a') << QByteArray(250, 'a');
}

void TestSystemCalls::upOneFolder()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    QCOMPARE(TextOf(UpOneFolder(CFixedString<250>(path.constData()))), expected);
}

void TestSystemCalls::executableFolderOf_data()
{
    QTest::addColumn<QByteArray>("modulePath");
    QTest::addColumn<bool>("withFallback");
    QTest::addColumn<QByteArray>("fallbackPath");
    QTest::addColumn<QByteArray>("currentFolder");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("module path wins") << QByteArray("C:\\x\\setup.exe") << true
                                      << QByteArray("..\\other\\setup.exe") << QByteArray("C:\\work")
                                      << QByteArray("C:\\x\\");
    QTest::newRow("nothing to go by") << QByteArray() << false << QByteArray() << QByteArray("C:\\work")
                                      << QByteArray();
    // Two ".." steps from C:\a\b\c reach C:\a, and bin is then added: "C:\a\bin\".
    QTest::newRow("fallback climbs") << QByteArray() << true << QByteArray("..\\..\\bin\\setup.exe")
                                     << QByteArray("C:\\a\\b\\c") << QByteArray("C:\\a\\bin\\");
    QTest::newRow("fallback below current") << QByteArray() << true << QByteArray("bin\\setup.exe")
                                            << QByteArray("C:\\work") << QByteArray("C:\\work\\bin\\");
    QTest::newRow("current with backslash") << QByteArray() << true << QByteArray("bin\\setup.exe")
                                            << QByteArray("C:\\work\\") << QByteArray("C:\\work\\bin\\");
    // A 3-byte fallback yields nothing, and the folder is cleared.
    QTest::newRow("fallback of 3 bytes") << QByteArray() << true << QByteArray("a.e")
                                         << QByteArray("C:\\work") << QByteArray();
    QTest::newRow("absolute fallback") << QByteArray() << true << QByteArray("D:\\tools\\setup.exe")
                                       << QByteArray("C:\\work") << QByteArray("D:\\tools\\");
    QTest::newRow("fallback on share") << QByteArray() << true << QByteArray("\\\\server\\share\\setup.exe")
                                       << QByteArray("C:\\work") << QByteArray("\\\\server\\share\\");
    // With no current folder, the relative part is returned alone as "bin\".
    QTest::newRow("current unreadable") << QByteArray() << true << QByteArray("bin\\setup.exe")
                                        << QByteArray() << QByteArray("bin\\");
    // Three ".." steps from C:\a stop at the drive root, C:\.
    QTest::newRow("climbing stops at the root") << QByteArray() << true
                                                << QByteArray("..\\..\\..\\setup.exe")
                                                << QByteArray("C:\\a") << QByteArray("C:\\");
    // These would otherwise name a wrong folder.
    QTest::newRow("climb after a folder") << QByteArray() << true << QByteArray("bin\\..\\setup.exe")
                                          << QByteArray("C:\\work") << QByteArray("C:\\work\\");
    QTest::newRow("bare file name") << QByteArray() << true << QByteArray("setup.exe")
                                    << QByteArray("C:\\work") << QByteArray("C:\\work\\");
    QTest::newRow("dot folder") << QByteArray() << true << QByteArray(".\\setup.exe")
                                << QByteArray("C:\\work") << QByteArray("C:\\work\\");
    QTest::newRow("current is a drive root") << QByteArray() << true << QByteArray("bin\\setup.exe")
                                             << QByteArray("C:\\") << QByteArray("C:\\bin\\");
}

void TestSystemCalls::executableFolderOf()
{
    QFETCH(QByteArray, modulePath);
    QFETCH(bool, withFallback);
    QFETCH(QByteArray, fallbackPath);
    QFETCH(QByteArray, currentFolder);
    QFETCH(QByteArray, expected);

    // The folder starts as "left over", which shows that the call overwrites it and empties it
    // when nothing is found.
    CFixedString<250> folder("left over");
    const bool found = ExecutableFolderOf(folder, CFixedString<250>(modulePath.constData()),
                                          withFallback ? fallbackPath.constData() : nullptr,
                                          CFixedString<250>(currentFolder.constData()));
    QCOMPARE(found, !expected.isEmpty());
    QCOMPARE(TextOf(folder), expected);
}

void TestSystemCalls::executableFolderOfRunningProgram()
{
    // The running program's own folder is expected in Windows form.
    const QByteArray expected = WindowsFolder(QCoreApplication::applicationDirPath()).toLatin1();
    QCOMPARE(TextOf(GetExecutableFolder()), expected);
    // A fallback does not change the result while the module path is known.
    QCOMPARE(TextOf(GetExecutableFolder("..\\elsewhere\\setup.exe")), expected);

    CFixedString<250> folder;
    QVERIFY(FindExecutableFolder(folder, nullptr));
    QCOMPARE(TextOf(folder), expected);
}

void TestSystemCalls::cleanup()
{
    for (const char *name : kVariables)
        qunsetenv(name);
}

void TestSystemCalls::getEnvVariable_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QStringList both{QStringLiteral("ProgramFiles=/programs32"), QStringLiteral("ProgramW6432=/programs64")};
    QTest::newRow("ProgramFiles gives the 64-bit folder") << both << "ProgramFiles" << "/programs64";
    QTest::newRow("in any case") << both << "programfiles" << "/programs64";
    QTest::newRow("without ProgramW6432") << QStringList{QStringLiteral("ProgramFiles=/programs32")} << "ProgramFiles"
                                          << "/programs32";
    QTest::newRow("empty ProgramW6432 is unset")
        << QStringList{QStringLiteral("ProgramFiles=/programs32"), QStringLiteral("ProgramW6432=")} << "ProgramFiles"
        << "/programs32";
    QTest::newRow("only ProgramFiles itself") << (QStringList(both) << QStringLiteral("ProgramFiles(x86)=/programs86"))
                                              << "ProgramFiles(x86)" << "/programs86";
    QTest::newRow("value beyond ASCII") << QStringList{QString::fromUtf8("WZ_TEST_VARIABLE=/farm/Zürich")}
                                        << "WZ_TEST_VARIABLE" << QString::fromUtf8("/farm/Zürich");
    QTest::newRow("unset") << QStringList() << "WZ_TEST_VARIABLE" << "";
}

void TestSystemCalls::getEnvVariable()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    for (const QString &assignment : assignments)
        qputenv(assignment.section(QLatin1Char('='), 0, 0).toLocal8Bit(),
                assignment.section(QLatin1Char('='), 1).toLocal8Bit());
    // Reading ProgramFiles gives ProgramW6432's value when that is set and not empty, whatever the
    // case of the name. ProgramFiles(x86) is returned as it is.
    QCOMPARE(GetEnvVariable(name), expected);
}

void TestSystemCalls::sleepMsWaitsAtLeastTheTime()
{
    QElapsedTimer timer;
    timer.start();
    SleepMs(30);
    // The elapsed time is printed when the check fails.
    QVERIFY2(timer.elapsed() >= 30, qPrintable(QString::number(timer.elapsed())));
}

void TestSystemCalls::sleepMsReturnsAtOnceWithoutTime_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("zero") << 0;
    // Taken as an unsigned wait, either would block for weeks.
    QTest::newRow("negative") << -1;
    QTest::newRow("most negative") << INT_MIN;
}

void TestSystemCalls::sleepMsReturnsAtOnceWithoutTime()
{
    QFETCH(int, milliseconds);
    countedWaits = 0;
    // Counting is switched on only around the call, so the test's own waits are not counted.
    countWaitsOnly = true;
    SleepMs(milliseconds);
    countWaitsOnly = false;
    // No counted call means SleepMs never reached nanosleep for zero or negative times.
    QCOMPARE(countedWaits.load(), 0);
}

void TestSystemCalls::setExecutableRightsChangesNothing()
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QFile::Permissions before = QFile::permissions(script);

    // A folder and an empty path both return an empty string.
    QCOMPARE(SetExecutableRights(dir.path()), QString());
    QCOMPARE(SetExecutableRights(QString()), QString());
    // The empty file's permissions are unchanged after both calls.
    QCOMPARE(QFile::permissions(script), before);
}

QTEST_GUILESS_MAIN(TestSystemCalls)
#include "tst_systemcalls.moc"
