// A console run into a root on a small file system that the package does not
// fit: the run fails with an error that names the file, exit status 255,
// nothing claims success, no installed file is half-written, the customer's
// files stay and the run's ".upd" copies go. Once there is room, a second run
// completes.

#include "foundation/errortext.h"
#include "platform/win32.h"
#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/smalldisk.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kMiB = 1048576;

using Files = QMap<QString, QByteArray>;

// A customisable file in a program folder is moved aside and copied back too.
const QString kCustomerProgramFolderFile = QStringLiteral("bin/win64/pythonSearchPaths.pth");
const QStringList kCustomerFiles = {QStringLiteral("sub/cfg_global/globalconfig.ini"), kCustomerProgramFolderFile};
const QByteArray kCustomerContent = "customer settings\n";

QByteArray Content(const QString &path, const char *tag, int size = 0)
{
    QByteArray content = QByteArray(tag) + ':' + path.toUtf8() + '\n';
    while (content.size() < size)
        content += content;
    return size > 0 ? content.left(size) : content;
}

QString Hash(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

QString ReferencePathOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash) + QLatin1String("/wz_original") + path.mid(slash);
}

QString DiskFullText()
{
    return GetErrorTextW(ERROR_DISK_FULL).ToQString();
}

void WaitForNextSecond()
{
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == second)
        QThread::msleep(20);
}

// ".upd" copies and the write-test dummies are what any run adds.
bool IsRunArtefact(const QString &path)
{
    static const QRegularExpression artefact(QStringLiteral("\\.upd|setupRenameTest"));
    return artefact.match(path).hasMatch();
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void packageThatDoesNotFit_data();
    void packageThatDoesNotFit();
    void writeTestNamesTheFullDisk_data();
    void writeTestNamesTheFullDisk();

private:
    QString Path(const QString &relative) const { return m_sandbox->Path(relative); }
    QStringList NotWhole(const QString &root, const Files &installed, const Files &packaged);

    std::unique_ptr<ProgramSandbox> m_sandbox;
    SetupProgram m_program;
};

void TestFullDisk::init()
{
    m_sandbox.reset(new ProgramSandbox);
    QVERIFY(m_sandbox->IsValid());
    m_program = m_sandbox->CopyProgram(QStringLiteral("pkg"));
    QVERIFY2(!m_program.IsNull(), "the built wzSetup program could not be copied");
}

void TestFullDisk::cleanup()
{
    m_sandbox.reset();
}

// Every file of the root holds a whole version: the installed or the
// packaged one (a reference copy that of its file); anything else is no file
// of ours.
QStringList TestFullDisk::NotWhole(const QString &root, const Files &installed, const Files &packaged)
{
    QStringList faults;
    const TreeSnapshot snapshot = SnapshotTree(root);
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        if (it.value() == QLatin1String("<folder>") || IsRunArtefact(it.key()))
            continue;
        const QString packagedAs = QString(it.key()).remove(QLatin1String("/wz_original"));
        const bool whole = (installed.contains(it.key()) && Hash(installed.value(it.key())) == it.value())
                           || (packaged.contains(packagedAs) && Hash(packaged.value(packagedAs)) == it.value());
        if (!whole)
            faults << it.key();
    }
    return faults;
}

void TestFullDisk::packageThatDoesNotFit_data()
{
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<QString>("bigFile");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("biggerDisk");  // otherwise the room is made by removing a filler file

    const QString copyFailure = QStringLiteral("Unable to copy file\n '<files><big>' =>\n '<root><big>' !\n")
                                + DiskFullText() + QLatin1String(" \n Aborting!");
    QTest::newRow("fresh installation, then a bigger disk")
        << false << QStringLiteral("bin/win64/render.dll") << copyFailure << true;
    QTest::newRow("update with a new file, then room made")
        << true << QStringLiteral("sub/data/scenes.bin") << copyFailure << false;
    // Moving a program aside takes a copy of it: the run stops before it deletes anything.
    QTest::newRow("update of a program file, then a bigger disk")
        << true << QStringLiteral("bin/win64/render.dll")
        << QStringLiteral("Unable to rename/access file '<root><big>' !\n") + DiskFullText()
               + QLatin1String("\n Update failed!")
        << true;
}

void TestFullDisk::packageThatDoesNotFit()
{
    QFETCH(bool, isUpdate);
    QFETCH(QString, bigFile);
    QFETCH(QString, failure);
    QFETCH(bool, biggerDisk);

    const QString disk = Path(QStringLiteral("disk"));
    SmallDisk smallDisk(disk, QStringLiteral("4m"));
    if (!smallDisk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    const QString root = disk + QLatin1String("/root");
    QVERIFY(QDir().mkpath(root));

    Files installed;
    Files packaged;
    const QStringList small = {QStringLiteral("bin/win64/wzClientconsole.exe"), QStringLiteral("bin/lx64/wzClient"),
                               QStringLiteral("sub/cfg_global/globalconfig.ini"), QStringLiteral("sub/version.info"),
                               QStringLiteral("docs/readme.txt"), kCustomerProgramFolderFile};
    for (const QString &path : small)
        packaged.insert(path, Content(path, "new", 20000));
    if (isUpdate) {
        for (const QString &path : small)
            installed.insert(path, Content(path, "old", 20000));
        // Changed by the customer since the last update put in the reference copies.
        for (const QString &path : kCustomerFiles) {
            installed.insert(path, kCustomerContent);
            installed.insert(ReferencePathOf(path), Content(path, "old", 20000));
        }
        if (bigFile.startsWith(QLatin1String("bin/")))
            installed.insert(bigFile, Content(bigFile, "old", 2 * kMiB));
    }
    packaged.insert(bigFile, Content(bigFile, "new", isUpdate ? 2 * kMiB + 5 : 6 * kMiB));

    PackageBuilder package(Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), isUpdate ? QStringLiteral("1") : QStringLiteral("0"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    // In the middle of the list, so that the run has copied files before it.
    QStringList paths = packaged.keys();
    paths.removeOne(bigFile);
    paths.insert(paths.size() / 2, bigFile);
    for (const QString &path : paths)
        package.AddFile(path, packaged.value(path));
    QVERIFY(package.Write());
    for (auto it = installed.cbegin(); it != installed.cend(); ++it)
        QVERIFY(WriteTestFile(root + QLatin1Char('/') + it.key(), it.value()));

    // Leaves about 1 MiB, less than the big file needs.
    const QString filler = disk + QLatin1String("/filler");
    if (isUpdate) {
        const qint64 room = QStorageInfo(disk).bytesAvailable() - kMiB;
        QVERIFY(room > 0);
        QVERIFY(WriteTestFile(filler, QByteArray(int(room), 'f')));
    }

    const RunResult failed = m_program.RunConsole(root);
    const QString expected = QString(failure)
                                 .replace(QLatin1String("<files>"),
                                          WindowsPath(Path(QStringLiteral("pkg/files/"))))
                                 .replace(QLatin1String("<root>"), WindowsFolder(root))
                                 .replace(QLatin1String("<big>"), WindowsPath(bigFile));
    QCOMPARE(failed.exitCode, 255);
    QVERIFY2(failed.out.contains("\nERROR:\n" + expected.toLatin1()), failed.out.constData());
    QVERIFY2(!failed.out.contains("Installation Done."), failed.out.constData());
    QVERIFY2(!failed.out.contains("(Please press return)"), failed.out.constData());
    const QStringList notWhole = NotWhole(root, installed, packaged);
    QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole.join(QLatin1String(", "))));
    for (const QString &path : isUpdate ? kCustomerFiles : QStringList())
        QCOMPARE(ReadTestFile(root + QLatin1Char('/') + path), kCustomerContent);
    // Its ".upd" copies would only take away room from the next attempt.
    const QStringList updCopies = SnapshotTree(root).keys().filter(QStringLiteral(".upd"));
    QVERIFY2(updCopies.isEmpty(), qPrintable(updCopies.join(QLatin1String(", "))));

    if (biggerDisk)
        QVERIFY(smallDisk.Resize(QStringLiteral("32m")));
    else
        QVERIFY(QFile::remove(filler));
    // ".upd" names carry the second, and their numbers repeat from run to run.
    WaitForNextSecond();
    const RunResult completed = m_program.RunConsole(root);
    QVERIFY2(completed.exitCode == 0, completed.out.constData());
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(root + QLatin1Char('/') + bigFile), packaged.value(bigFile));
    for (const QString &path : small) {
        const QByteArray expectedContent =
            isUpdate && kCustomerFiles.contains(path) ? kCustomerContent : packaged.value(path);
        QCOMPARE(ReadTestFile(root + QLatin1Char('/') + path), expectedContent);
    }
}

// A dummy that no longer fits is not moved aside, while a line still fits
// into its last block: the failure must name the full disk, not the line's
// success.
void TestFullDisk::writeTestNamesTheFullDisk_data()
{
    QTest::addColumn<int>("windowsDummySize");
    QTest::addColumn<int>("linuxDummySize");
    QTest::addColumn<int>("roomKiB");
    QTest::addColumn<QString>("failing");

    const QString windowsDummy = QStringLiteral("bin/win64/setupRenameTest.exe");
    const QString linuxDummy = QStringLiteral("bin/lx64/setupRenameTest");
    QTest::newRow("Windows dummy, 4 KiB left") << 16100 << 100 << 4 << windowsDummy;
    QTest::newRow("Windows dummy, 12 KiB left") << 16100 << 100 << 12 << windowsDummy;
    QTest::newRow("Linux dummy, 12 KiB left") << 100 << 16100 << 12 << linuxDummy;
}

void TestFullDisk::writeTestNamesTheFullDisk()
{
    QFETCH(int, windowsDummySize);
    QFETCH(int, linuxDummySize);
    QFETCH(int, roomKiB);
    QFETCH(QString, failing);

    const QString disk = Path(QStringLiteral("disk"));
    SmallDisk smallDisk(disk, QStringLiteral("1m"));
    if (!smallDisk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    const QString root = disk + QLatin1String("/root");
    const QString windowsDummy = QStringLiteral("bin/win64/setupRenameTest.exe");
    const QString linuxDummy = QStringLiteral("bin/lx64/setupRenameTest");
    QVERIFY(WriteTestFile(root + QLatin1String("/sub/cfg_global/globalconfig.ini"), "installed\n"));
    QVERIFY(WriteTestFile(root + QLatin1Char('/') + windowsDummy, QByteArray(windowsDummySize, 'w')));
    QVERIFY(WriteTestFile(root + QLatin1Char('/') + linuxDummy, QByteArray(linuxDummySize, 'l')));

    PackageBuilder package(Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("1"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFile(QStringLiteral("sub/version.info"), "9.1.1\n");
    QVERIFY(package.Write());

    const qint64 filler = QStorageInfo(disk).bytesAvailable() - roomKiB * 1024;
    QVERIFY(filler > 0);
    QVERIFY(WriteTestFile(disk + QLatin1String("/filler"), QByteArray(int(filler), 'f')));

    const RunResult failed = m_program.RunConsole(root);
    const QByteArray expected = "Testing write access failed. Upate cancelled.\n\nUnable to rename/access file '"
                                + WindowsPath(root + QLatin1Char('/') + failing).toLatin1() + "'\n"
                                + DiskFullText().toLatin1() + "\n";
    QCOMPARE(failed.exitCode, 255);
    QVERIFY2(failed.out.startsWith("ERROR:\n" + expected), failed.out.constData());
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
