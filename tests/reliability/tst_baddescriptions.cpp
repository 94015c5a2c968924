// Console runs with package descriptions that are broken or hostile, against
// a root that holds an installation with a file the customer changed. Each
// gives a clear error and leaves the root as it was, or runs safely: nothing
// outside the root is touched, nothing acts on a shortened path and the
// customer's file stays.

#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

constexpr int kMiB = 1048576;

const QByteArray kProgram = "MZ new client\n";
const QByteArray kCustomerSettings = "[global]\nlogDays=90\n";
const QByteArray kPackageSettings = "[global]\n";
// 238 bytes: with ".upd", a time stamp and a number beyond the 255 a name may have.
const QByteArray kLongProgramName = QByteArray(234, 'n') + ".exe";

QByteArray BinaryGarbage()
{
    QRandomGenerator generator(20260430);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// The text as UTF-16 (little-endian, without a byte order mark), as a text
// editor may save it: every other byte is NUL.
QByteArray Utf16(const char *text)
{
    const QString unicode = QString::fromLatin1(text);
    QByteArray bytes;
    for (const QChar character : unicode)
        bytes += char(character.unicode() & 0xff) + QByteArray(1, char(character.unicode() >> 8));
    return bytes;
}

// A Delete line of 1 MiB: folders "a" down to one file, so that the path cut
// at 500 units names a file that can exist.
QByteArray MegabyteDeleteLine()
{
    QByteArray path = "bin/win64";
    while (path.size() < kMiB)
        path += "/a";
    return "Delete=0;" + path + '\n';
}

} // namespace

class TestBadDescriptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void refused_data();
    void refused();
    void runsSafely_data();
    void runsSafely();

private:
    QString Path(const QString &relative) const { return m_sandbox->Path(relative); }
    QString Root() const { return Path(QStringLiteral("root")); }
    void WriteDescription(QByteArray description);
    // The description's placeholders: <NUL> a NUL byte, <outside> a folder
    // beside the root, <description> the description's path.
    QByteArray Resolved(QByteArray text) const;

    std::unique_ptr<ProgramSandbox> m_sandbox;
    SetupProgram m_program;
};

void TestBadDescriptions::init()
{
    m_sandbox.reset(new ProgramSandbox);
    QVERIFY(m_sandbox->IsValid());
    m_program = m_sandbox->CopyProgram(QStringLiteral("pkg"));
    QVERIFY2(!m_program.IsNull(), "the built wzSetup program could not be copied");
    QVERIFY(WriteTestFile(Path(QStringLiteral("pkg/files/bin/win64/a.exe")), kProgram));
    QVERIFY(
        WriteTestFile(Path(QStringLiteral("pkg/files/bin/win64/") + QString::fromLatin1(kLongProgramName)), kProgram));
    QVERIFY(WriteTestFile(Path(QStringLiteral("pkg/files/sub/cfg_global/globalconfig.ini")), kPackageSettings));

    const QList<QPair<QString, QByteArray>> installed = {
        {QStringLiteral("sub/cfg_global/globalconfig.ini"), kCustomerSettings},
        {QStringLiteral("sub/cfg_global/wz_original/globalconfig.ini"), kPackageSettings},
        {QStringLiteral("bin/win64/a.exe"), "MZ old client\n"},
        {QStringLiteral("bin/win64/old.exe"), "MZ old tool\n"},
        {QStringLiteral("bin/lx64/wzClient"), "ELF client\n"},
        {QStringLiteral("sub/version.info"), "9.1.0\n"},
    };
    for (const auto &file : installed)
        QVERIFY(WriteTestFile(Root() + QLatin1Char('/') + file.first, file.second));
    QVERIFY(WriteTestFile(Path(QStringLiteral("outside/keep.txt")), "not the package's"));
}

QByteArray TestBadDescriptions::Resolved(QByteArray text) const
{
    return text.replace("<NUL>", QByteArray(1, '\0'))
        .replace("<long name>", kLongProgramName)
        .replace("<outside>", Path(QStringLiteral("outside")).toUtf8())
        .replace("<description>", WindowsPath(Path(QStringLiteral("pkg/wzs.dat"))).toUtf8());
}

void TestBadDescriptions::WriteDescription(QByteArray description)
{
    QVERIFY(WriteTestFile(Path(QStringLiteral("pkg/wzs.dat")), Resolved(description)));
}

void TestBadDescriptions::refused_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("errorText");

    const QByteArray outside = "This update names a path outside the installation folder, please "
                               "re-download and/or re-extract!\n\n";
    const QByteArray rootItself = "This update names the installation folder itself, please "
                                  "re-download and/or re-extract!\n\n";

    // Each would pass for an empty fresh installation, which empties the root
    // without asking.
    const auto damaged = [](const char *reason) {
        return "Unable to load config file wzs.dat!\nThe package is damaged: its description holds "
               + QByteArray(reason)
               + ", please re-download and/or re-extract!\n<description>.\n\nInstallation aborted!";
    };
    QTest::newRow("binary garbage") << BinaryGarbage() << damaged("no key line");
    QTest::newRow("empty") << QByteArray() << damaged("no key line");
    QTest::newRow("blank lines") << QByteArray(" \n\r\n\t\n") << damaged("no key line");
    QTest::newRow("short garbage with NUL bytes") << QByteArray("garbage<NUL>\1\2") << damaged("no key line");
    QTest::newRow("UTF-16") << Utf16("Update=1\r\nthisVersion=9.1.1\r\nCopy=0;bin/win64/a.exe\r\n")
                            << damaged("no key line");
    // Each line ends at its first NUL byte, so what follows one was never read.
    QTest::newRow("NUL bytes after key lines")
        << QByteArray("Update=1<NUL>=0\nDelete=0;bin/win64/old.exe<NUL>/../../../outside/keep.txt\n"
                      "Copy=0;bin/win64/a.exe<NUL>;1234\nCopy=0;sub/cfg_global/globalconfig.ini\n")
        << damaged("NUL bytes");
    QTest::newRow("a fresh installation with a NUL byte")
        << QByteArray("Update=0\nthisVersion=9.2<NUL>\n") << damaged("NUL bytes");
    QByteArray entries = "Update=1\n";
    for (int i = 0; i <= 10000; ++i)
        entries += "Delete=1;plugins/outdated" + QByteArray::number(i) + '\n';
    QTest::newRow("10001 entries") << entries
                                   << QByteArray("The config file wzs.dat lists more than 10000 Delete entries!\n\n"
                                                 "Installation aborted!");
    QTest::newRow("climbing out of the root") << QByteArray("Update=1\nDelete=0;sub/../../outside/keep.txt\n")
                                              << outside + "Delete Path: sub\\..\\..\\outside\\keep.txt";
    QTest::newRow("a folder entry that is only ..")
        << QByteArray("Update=1\nCopy=0;bin/win64/a.exe\nDelete=1;..\n") << outside + "Delete Path: ..";
    // Removing it as a listed folder would clear every reference copy of the
    // installation, and the customer's changes would no longer be told apart.
    QTest::newRow("the root itself, empty") << QByteArray("Update=1\nDelete=1;\n") << rootItself + "Delete Path: ";
    QTest::newRow("the root itself, a dot") << QByteArray("Update=1\nDelete=1;./\n")
                                            << rootItself + "Delete Path: .\\";
    // Every later update would fail to move it aside to its ".upd" name.
    QTest::newRow("a program file name without room for its .upd name")
        << QByteArray("Update=1\nCopy=0;bin/win64/<long name>\nCopy=0;sub/cfg_global/globalconfig.ini\n")
        << QByteArray("This update holds a program file whose name leaves no room for the \".upd\" name that a "
                      "later update moves it aside to, please shorten its name!\n\nFile: bin\\win64\\<long name>");
    QTest::newRow("the root itself, a separator") << QByteArray("Update=1\nCopy=0;/\n")
                                                  << rootItself + "Copy Path: \\";
}

void TestBadDescriptions::refused()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, errorText);
    WriteDescription(description);
    const TreeSnapshot before = SnapshotTree(m_sandbox->Base());

    const RunResult result = m_program.RunConsole(Root());

    QCOMPARE(result.out, "ERROR:\n" + Resolved(errorText) + '\n');
    QCOMPARE(result.exitCode, 255);
    QCOMPARE(SnapshotTree(m_sandbox->Base()), before);
}

void TestBadDescriptions::runsSafely_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("logged");

    const QByteArray copies = "Copy=0;bin/win64/a.exe\nCopy=0;sub/cfg_global/globalconfig.ini\n";
    // The path cut at 500 units would name a file of the root: it stays.
    QTest::newRow("a 1 MiB line") << "Update=1\n" + MegabyteDeleteLine() + copies
                                  << QByteArray(
                                         "The path is longer than 500 characters. \n Installation continues...!");
    // A leading separator, a drive letter and a server name all stay below the root.
    QTest::newRow("absolute paths") << "Update=1\nDelete=0;<outside>/keep.txt\nDelete=1;<outside>\n"
                                       "Delete=0;C:/outside/keep.txt\nDelete=1;//server/share/outside\n" + copies
                                    << QByteArray();
    // A number out of range disables the check.
    QTest::newRow("a CRC text of 100 digits")
        << "Update=1\nCopy=0;bin/win64/a.exe;" + QByteArray(100, '7') + "\nCopy=0;sub/cfg_global/globalconfig.ini;-"
               + QByteArray(100, '1') + '\n'
        << QByteArray();
}

void TestBadDescriptions::runsSafely()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, logged);
    WriteDescription(description);
    QString cutPath = (Root() + QLatin1Char('/') + QString::fromUtf8(MegabyteDeleteLine().mid(9))).left(500);
    while (cutPath.endsWith(QLatin1Char('/')))
        cutPath.chop(1);
    QVERIFY(WriteTestFile(cutPath, "stays"));
    const TreeSnapshot outsideBefore = SnapshotTree(Path(QStringLiteral("outside")));

    const RunResult result = m_program.RunConsole(Root());

    QVERIFY2(result.exitCode == 0 && result.out.endsWith("\nInstallation Done.\n"), result.out.left(2000).constData());
    QVERIFY2(result.out.contains(logged), result.out.left(2000).constData());
    QCOMPARE(SnapshotTree(Path(QStringLiteral("outside"))), outsideBefore);
    QCOMPARE(ReadTestFile(cutPath), QByteArray("stays"));
    QCOMPARE(ReadTestFile(Root() + QLatin1String("/bin/win64/a.exe")), kProgram);
    QCOMPARE(ReadTestFile(Root() + QLatin1String("/sub/cfg_global/globalconfig.ini")), kCustomerSettings);
    QCOMPARE(ReadTestFile(Root() + QLatin1String("/sub/cfg_global/wz_original/globalconfig.ini")), kPackageSettings);
}

QTEST_GUILESS_MAIN(TestBadDescriptions)
#include "tst_baddescriptions.moc"
