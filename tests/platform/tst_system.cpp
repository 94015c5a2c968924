/*
 * Checks that the Windows calls reached through platform/win32.h behave as their callers rely on.
 * These are environment lookup through _wdupenv_s, the computer name and its buffer sizing,
 * GetVersionExW with both record sizes, and a network drive lookup. DupEnv turns each lookup
 * outcome into comparable text, returning a marker for failures and inconsistent lengths. cleanup
 * unsets every variable the tests set.
 */
#include "platform/win32.h"

#include <QtTest>

#include <cerrno>
#include <cstdlib>

namespace {

// The lookup's value; a null text when it reports the variable unset.
QString DupEnv(const char16_t *name)
{
    WCHAR *buffer = nullptr;
    // Starts at a nonzero value, so a lookup of an unset name must write 0 itself to give a null
    // result.
    size_t length = 99;
    if (_wdupenv_s(&buffer, &length, name) != 0)
        return QStringLiteral("<failed>");
    if (!buffer)
        return length == 0 ? QString() : QStringLiteral("<length without value>");
    const QString value = QString::fromUtf16(buffer);
    // The buffer comes from the lookup and is released with free.
    std::free(buffer);
    // The length counts the terminator.
    return length == size_t(value.size()) + 1 ? value : QStringLiteral("<wrong length>");
}

} // namespace

class TestSystem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void environmentLookup();
    void environmentLookupRefusesNullArguments();
    void computerNameIsANetBiosName();
    void computerNameAsksForRoom();
    void versionIsAServer();
    void versionFillsThePlainRecord();
    void versionRefusesOtherSizes();
    void noDriveLetterIsConnected();
};

void TestSystem::cleanup()
{
    // Both spellings are unset, because environmentLookup sets each of them.
    qunsetenv("WZ_TEST_Case");
    qunsetenv("WZ_TEST_CASE");
    qunsetenv("WZ_TEST_EMPTY");
}

void TestSystem::environmentLookup()
{
    qputenv("WZ_TEST_CASE", QByteArray("upper"));
    QCOMPARE(DupEnv(u"WZ_TEST_CASE"), QStringLiteral("upper"));
    // A name in other case finds the same variable.
    QCOMPARE(DupEnv(u"wz_test_case"), QStringLiteral("upper"));

    qputenv("WZ_TEST_Case", QByteArray("exact"));
    QCOMPARE(DupEnv(u"WZ_TEST_Case"), QStringLiteral("exact"));

    qputenv("WZ_TEST_EMPTY", QByteArray());
    // An empty value reads back like an unset variable.
    QVERIFY(DupEnv(u"WZ_TEST_EMPTY").isNull());
    QVERIFY(DupEnv(u"WZ_TEST_UNSET").isNull());
    QVERIFY(DupEnv(u"").isNull());
}

void TestSystem::environmentLookupRefusesNullArguments()
{
    WCHAR *buffer = nullptr;
    size_t length = 0;
    QCOMPARE(_wdupenv_s(&buffer, &length, nullptr), EINVAL);
    QCOMPARE(_wdupenv_s(nullptr, &length, u"PATH"), EINVAL);
    QCOMPARE(_wdupenv_s(&buffer, nullptr, u"PATH"), EINVAL);
}

void TestSystem::computerNameIsANetBiosName()
{
    // The extra unit holds the terminator; on success size counts the name without it.
    WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    QVERIFY(GetComputerNameW(buffer, &size));
    const QString name = QString::fromUtf16(buffer);
    QCOMPARE(DWORD(name.size()), size);
    QVERIFY(size > 0 && size <= MAX_COMPUTERNAME_LENGTH);
    QVERIFY(!name.contains(QLatin1Char('.')));
    QCOMPARE(name, name.toUpper());
}

void TestSystem::computerNameAsksForRoom()
{
    WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1];
    // Too small for any name: the call fails and writes into size the room needed, terminator
    // included.
    DWORD size = 1;
    QVERIFY(!GetComputerNameW(buffer, &size));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    const DWORD needed = size;
    QVERIFY(needed >= 2);
    QVERIFY(GetComputerNameW(buffer, &size));
    // After a successful call size holds the name's length, one less than the room asked for.
    QCOMPARE(size, needed - 1);
}

void TestSystem::versionIsAServer()
{
    // The sizes callers put into the records' first field.
    QCOMPARE(sizeof(OSVERSIONINFOW), size_t(276));
    QCOMPARE(sizeof(OSVERSIONINFOEXW), size_t(284));
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // Preset to the workstation type, so a call that leaves this field alone fails the comparison
    // below.
    info.wProductType = VER_NT_WORKSTATION;
    QVERIFY(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
    QCOMPARE(info.wProductType, VER_NT_SERVER);
    QCOMPARE(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    QVERIFY(info.dwMajorVersion >= 6);
}

void TestSystem::versionFillsThePlainRecord()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    QVERIFY(GetVersionExW(&info));
    QCOMPARE(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    QVERIFY(info.dwMajorVersion >= 6);
}

void TestSystem::versionRefusesOtherSizes()
{
    OSVERSIONINFOEXW info{};
    // One byte short of the extended record's size, which the call refuses and leaves the record
    // unfilled.
    info.dwOSVersionInfoSize = sizeof info - 1;
    QVERIFY(!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(info.wProductType, BYTE(0));
}

void TestSystem::noDriveLetterIsConnected()
{
    WCHAR remote[200];
    DWORD length = 200;
    // The test expects drive Z: to have no network connection.
    QCOMPARE(WNetGetConnectionW(u"Z:", remote, &length), ERROR_NOT_CONNECTED);
    QCOMPARE(GetLastError(), ERROR_NOT_CONNECTED);
}

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
