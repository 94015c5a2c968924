// A console update whose system calls fail at chosen points, by the library
// that tests/syscallfaults builds: a full disk at each step of installing a
// control script names the full disk and keeps the administrator's script as
// it was; a file system that cannot exchange two names still gets every
// program file moved aside and replaced.

#include "foundation/crc32.h"
#include "foundation/errortext.h"
#include "foundation/paths.h"
#include "platform/win32.h"
#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/windowspath.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>

namespace {

const QString kLinuxScript = QStringLiteral("lx__wzControl.sh");
const QString kProgram = QStringLiteral("bin/win64/wzClientconsole.exe");
const QString kOldTool = QStringLiteral("bin/win64/oldTool.exe");
const QByteArray kInstalledScript = "#!/bin/csh\nsetenv WZ_ROOT \"/mnt/farm\"\n";
const QByteArray kPackagedScript = "#!/bin/csh\nsetenv WZ_ROOT \"\"\n# 9.1.1\n";
const QByteArray kFilledScript = "#!/bin/csh\nsetenv WZ_ROOT \"/mnt/farm\"\n# 9.1.1\n";
const QByteArray kInstalledProgram = "program 9.1.0\n";
const QByteArray kPackagedProgram = "program 9.1.1\n";

// The name under which a file's copy is written before it takes its place.
QString TemporaryCopyName(const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    return QStringLiteral(".wzcopy~%1").arg(Crc32(name.constData(), std::uint64_t(name.size())), 8, 16,
                                            QLatin1Char('0'));
}

QString DiskFullText()
{
    return GetErrorTextW(ERROR_DISK_FULL).ToQString();
}

SyscallFault Failing(const QString &call, const QString &name, int at, int error, bool andLater)
{
    SyscallFault fault;
    fault.call = call;
    fault.name = name;
    fault.at = at;
    fault.error = error;
    fault.andLater = andLater;
    return fault;
}

} // namespace

Q_DECLARE_METATYPE(SyscallFault)

class TestInjectedFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fullDiskKeepsTheScript_data();
    void fullDiskKeepsTheScript();
    void namesThatCannotBeExchanged();
    void failedMoveAsideIsReported();

private:
    QString RootFile(const QString &path) const { return m_root + QLatin1Char('/') + path; }
    RunResult Update(const SyscallFault &fault) const;

    ProgramSandbox m_sandbox;
    SetupProgram m_program;
    QString m_root;
    int m_rootCount = 0;
};

void TestInjectedFaults::initTestCase()
{
    QVERIFY(m_sandbox.IsValid());
    m_program = m_sandbox.CopyProgram(QStringLiteral("pkg"));
    QVERIFY2(!m_program.IsNull(), "the built wzSetup program could not be copied");
    PackageBuilder package(m_sandbox.Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("1"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFile(kProgram, kPackagedProgram);
    package.AddFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), "settings 9.1.1\n");
    package.AddFile(kLinuxScript, kPackagedScript);
    package.AddDelete(kOldTool);
    QVERIFY(package.Write());
}

// A fresh root for each case.
void TestInjectedFaults::init()
{
    m_root = m_sandbox.Path(QStringLiteral("root%1").arg(++m_rootCount));
    QVERIFY(WriteTestFile(RootFile(kProgram), kInstalledProgram));
    QVERIFY(WriteTestFile(RootFile(kOldTool), "old tool\n"));
    QVERIFY(QDir().mkpath(RootFile(QStringLiteral("bin/lx64"))));
    QVERIFY(WriteTestFile(RootFile(QStringLiteral("sub/cfg_global/globalconfig.ini")), "settings 9.1.0\n"));
    QVERIFY(WriteTestFile(RootFile(kLinuxScript), kInstalledScript));
}

// The root is also the installation whose Linux root setting the run reads.
RunResult TestInjectedFaults::Update(const SyscallFault &fault) const
{
    return m_program.Run(SetupProgram::ConsoleArguments(m_root), m_root, fault);
}

void TestInjectedFaults::fullDiskKeepsTheScript_data()
{
    QTest::addColumn<SyscallFault>("fault");
    QTest::addColumn<QString>("failure");  // <files> and <root> stand for the folders

    const QString copy = TemporaryCopyName(kLinuxScript);
    const QString copyFailure = QLatin1String("Unable to copy file\n '<files>") + kLinuxScript
                                + QLatin1String("' =>\n '<root>") + kLinuxScript + QLatin1String("' !\n%1 \n Aborting!");
    QTest::newRow("copying") << Failing(QStringLiteral("write"), copy, 1, ENOSPC, true)
                             << copyFailure.arg(DiskFullText());
    QTest::newRow("filling") << Failing(QStringLiteral("open"), TemporaryCopyName(copy), 1, ENOSPC, false)
                             << QLatin1String("Unable to fill in the root settings of the control script\n '<root>")
                                    + kLinuxScript + QLatin1String("' !\n") + DiskFullText()
                                    + QLatin1String("\n Aborting!");
    // The reference copy of a customisable file is stamped through its descriptor.
    const QString settings = QStringLiteral("sub/cfg_global/globalconfig.ini");
    const QString referenceFailure =
        QLatin1String("Unable to copy file\n '<files>") + ToNativeSeparators(settings)
        + QLatin1String("' =>\n '<root>sub\\cfg_global\\wz_original\\globalconfig.ini' !\n")
        + GetErrorTextW(ERROR_IO_DEVICE).ToQString() + QLatin1String(" \n Aborting!");
    QTest::newRow("stamping a copy") << Failing(QStringLiteral("stamp"),
                                                TemporaryCopyName(QFileInfo(settings).fileName()), 1, EIO, true)
                                     << referenceFailure;
    // Flushed to the disk before it takes the script's name, so that a power
    // loss cannot leave the script empty.
    QTest::newRow("flushing the filled script")
        << Failing(QStringLiteral("sync"), TemporaryCopyName(copy), 1, EIO, false)
        << QLatin1String("Unable to fill in the root settings of the control script\n '<root>") + kLinuxScript
               + QLatin1String("' !\n") + GetErrorTextW(ERROR_IO_DEVICE).ToQString() + QLatin1String("\n Aborting!");
    QTest::newRow("placing") << Failing(QStringLiteral("rename"), kLinuxScript, 1, ENOSPC, true)
                             << copyFailure.arg(QLatin1String("Unable to delete file; ") + DiskFullText()
                                                + QLatin1Char('.'));
}

void TestInjectedFaults::fullDiskKeepsTheScript()
{
    QFETCH(SyscallFault, fault);
    QFETCH(QString, failure);

    const RunResult failed = Update(fault);
    const QString expected = QLatin1String("ERROR:\n")
                             + QString(failure)
                                   .replace(QLatin1String("<files>"),
                                            WindowsPath(m_sandbox.Path(QStringLiteral("pkg/files/"))))
                                   .replace(QLatin1String("<root>"), WindowsFolder(m_root));
    QCOMPARE(failed.exitCode, 255);
    QVERIFY2(failed.out.contains(expected.toLatin1()), failed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kInstalledScript);
    QDirIterator files(m_root, {QStringLiteral(".wzcopy~*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.next()));

    const RunResult completed = Update(SyscallFault());
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kFilledScript);
}

// The two renames of Windows instead of one exchange.
void TestInjectedFaults::namesThatCannotBeExchanged()
{
    const RunResult completed =
        Update(Failing(QStringLiteral("rename"), QFileInfo(kProgram).fileName(), 2, EINVAL, false));
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kProgram)), kPackagedProgram);
    const QFileInfo program(RootFile(kProgram));
    const QStringList moved = program.dir().entryList({program.fileName() + QLatin1String(".upd*")}, QDir::Files);
    QCOMPARE(moved.size(), 1);
    QVERIFY2(!moved.first().endsWith(QLatin1String(".updrestore")), qPrintable(moved.first()));
    QCOMPARE(ReadTestFile(program.dir().filePath(moved.first())), kInstalledProgram);
}

QTEST_GUILESS_MAIN(TestInjectedFaults)

// A listed file that cannot be copied aside is removed all the same, and its
// partial copy with it, which no later run would write again.
void TestInjectedFaults::failedMoveAsideIsReported()
{
    const QString restoreCopy = QFileInfo(kOldTool).fileName() + QLatin1String(".updrestore");
    const RunResult completed =
        Update(Failing(QStringLiteral("write"), TemporaryCopyName(restoreCopy), 1, ENOSPC, true));

    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    const QString notice = QLatin1String("Unable to move file '") + WindowsFolder(m_root) + ToNativeSeparators(kOldTool)
                           + QLatin1String("' aside: ")
                           + DiskFullText().remove(QRegularExpression(QStringLiteral("\\.+$"))) + QLatin1Char('.');
    QVERIFY2(completed.out.contains(notice.toLatin1()), completed.out.constData());
    QVERIFY(!QFileInfo::exists(RootFile(kOldTool)));
    QDirIterator files(m_root, {QStringLiteral(".wzcopy~*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.next()));
}

#include "tst_injectedfaults.moc"
