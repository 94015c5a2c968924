// Whole files through the layer: the safe rewrite never writes through a link
// or into another file, keeps the old file when it fails, and leaves no
// partial file; reading stops at its bound; file facts.

#include "foundation/hostfiles.h"
#include "foundation/partialfile.h"
#include "platform/hostpath.h"
#include "platform/win32.h"

#include "support/filemode.h"
#include "support/packagebuilder.h"
#include "support/smalldisk.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kOld = "old content\n";
const QByteArray kNew = "new content\n";
const QByteArray kOutside = "outside the root\n";

} // namespace

// Each test function, and each data row, gets a fresh temporary folder from init() that holds
// "outside/secret.txt" and an empty "root" folder, and the layer is confined to that root. Files
// are set up and checked through host paths. Only the calls under test get the Windows form,
// through Windows().
class TestHostFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rewriteReplacesAndKeepsTheMode();
    void rewriteTakesOverPermissionsOnly_data();
    void rewriteTakesOverPermissionsOnly();
    void rewriteTakesTheRightsOfTheOpeningRead_data();
    void rewriteTakesTheRightsOfTheOpeningRead();
    void rewriteOfASparseFileCopiesNothing();
    void rewriteRefusesALinkAtTheName();
    void rewriteTakesTheNameOfAHardLink();
    void rewriteRecreatesALeftPartialFile();
    void rewritePassesOverATakenPartialName();
    void rewriteOnAFullDisk();
    void readingStopsAtItsBound_data();
    void readingStopsAtItsBound();
    void readingTellsWhoMayRead_data();
    void readingTellsWhoMayRead();
    void factsOfNames_data();
    void factsOfNames();

private:
    // Joins with '/' onto the temporary folder, so "root/run.sh" becomes "<tmp>/root/run.sh" on
    // the host.
    QString Host(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    // Passes the host path through WindowsPath to get the form that WriteFileSafely, ReadWholeFile
    // and the other calls under test take.
    QString Windows(const QString &relative) const { return WindowsPath(Host(relative)); }
    QStringList RootEntries() const
    {
        // Hidden and system entries are listed too, so any stray entry left in the root makes the
        // list differ. The list is sorted by name by QDir's default, and the two-entry comparison
        // in rewritePassesOverATakenPartialName depends on that order.
        return QDir(Host(QStringLiteral("root"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot);
    }

    // Replaced in every init(), so the previous test's folder is removed when its QTemporaryDir is
    // destroyed, and files, links and modes never carry over between rows.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHostFiles::init()
{
    // Resetting destroys the previous QTemporaryDir before the new one is made.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The outside file is the target that no rewrite may change. Several tests point links at it
    // and then check that it still holds kOutside.
    QVERIFY(WriteTestFile(Host(QStringLiteral("outside/secret.txt")), kOutside));
    QVERIFY(QDir().mkpath(Host(QStringLiteral("root"))));
    // The files are created before the confinement starts. Tests that mount a small disk end the
    // confinement first and confine again once the mount is in place.
    QVERIFY(ConfineToRoot(WindowsFolder(Host(QStringLiteral("root")))));
}

void TestHostFiles::cleanup()
{
    // Runs after every test function, including ones that fail or skip, so the next init() starts
    // unconfined.
    EndConfinement();
}

void TestHostFiles::rewriteReplacesAndKeepsTheMode()
{
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/run.sh")), kOld));
    // The owner gets rwx, others get r-x, and the group gets nothing. A group bit that appeared
    // after the rewrite would make the comparison fail.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(Host(QStringLiteral("root/run.sh")), mode));

    QVERIFY(WriteFileSafely(Windows(QStringLiteral("root/run.sh")), kNew));

    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/run.sh"))), kNew);
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // The User flags describe the access of the account running the test, not the stored mode.
    // They are masked out, so only the owner, group and other bits are compared.
    QCOMPARE(QFile::permissions(Host(QStringLiteral("root/run.sh"))) & ~userBits, mode);
    // Only run.sh is in the root, so the rewrite left no partial file behind.
    QCOMPARE(RootEntries(), QStringList{QStringLiteral("run.sh")});
}

// A farm account's set-user-ID file, rewritten by root, must not run as root.
void TestHostFiles::rewriteTakesOverPermissionsOnly_data()
{
    QTest::addColumn<uint>("oldMode");
    QTest::addColumn<uint>("newMode");
    QTest::newRow("plain") << 0750u << 0750u;
    // The special bits are dropped and the permission bits stay: 06755 becomes 0755.
    QTest::newRow("set-user-ID and set-group-ID") << 06755u << 0755u;
    // The sticky bit is dropped as well: 01666 becomes 0666.
    QTest::newRow("sticky") << 01666u << 0666u;
    QTest::newRow("read-only") << 0444u << 0444u;
}

void TestHostFiles::rewriteTakesOverPermissionsOnly()
{
    QFETCH(uint, oldMode);
    QFETCH(uint, newMode);
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/run.sh")), kOld));
    // The mode is set with chmod directly, because QFile::Permissions has no flags for
    // set-user-ID, set-group-ID or sticky.
    QCOMPARE(::chmod(QFile::encodeName(Host(QStringLiteral("root/run.sh"))).constData(), mode_t(oldMode)), 0);

    QVERIFY(WriteFileSafely(Windows(QStringLiteral("root/run.sh")), kNew));

    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/run.sh"))), kNew);
    // The expected values hold only permission bits, so any special bit left on the new file makes
    // them differ.
    QCOMPARE(uint(ModeOf(Host(QStringLiteral("root/run.sh")))), newMode);
}

// A rewrite that depends on the old content: the new file's rights are those
// of the file read, or of the file whose place it takes, never wider for
// others' writing when a later run is to trust it; the rewrite learns who may
// read it.
void TestHostFiles::rewriteTakesTheRightsOfTheOpeningRead_data()
{
    QTest::addColumn<uint>("oldMode");
    // With -1 the rights come from run.sh itself. Otherwise installed.sh is created with this mode
    // and named as the source of the rights.
    QTest::addColumn<int>("rightsFromMode");  // -1: the file itself
    QTest::addColumn<bool>("othersWrite");
    QTest::addColumn<uint>("newMode");
    QTest::newRow("umask 027") << 0640u << -1 << true << 0640u;
    QTest::newRow("only the owner") << 0600u << -1 << true << 0600u;
    // run.sh is 0644 but installed.sh is 0640, and the new file gets 0640, the rights of the named
    // file.
    QTest::newRow("from the file it replaces") << 0644u << 0640 << true << 0640u;
    // With OtherWriters::None, a 0666 file comes out as 0644, with both the group and the other
    // write bits cleared.
    QTest::newRow("others may write, kept from it") << 0666u << -1 << false << 0644u;
}

void TestHostFiles::rewriteTakesTheRightsOfTheOpeningRead()
{
    QFETCH(uint, oldMode);
    QFETCH(int, rightsFromMode);
    QFETCH(bool, othersWrite);
    QFETCH(uint, newMode);
    const QString file = Host(QStringLiteral("root/run.sh"));
    QVERIFY(WriteTestFile(file, kOld));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(oldMode)), 0);
    QString rightsFrom = Windows(QStringLiteral("root/run.sh"));
    if (rightsFromMode >= 0) {
        QVERIFY(WriteTestFile(Host(QStringLiteral("root/installed.sh")), kOld));
        QCOMPARE(
            ::chmod(QFile::encodeName(Host(QStringLiteral("root/installed.sh"))).constData(), mode_t(rightsFromMode)),
            0);
        rightsFrom = Windows(QStringLiteral("root/installed.sh"));
    }

    FileReaders readers;
    // Records the readers that the rewrite passes in and appends kNew to the old content.
    // Returning true lets the rewrite go on and write newContent.
    const Rewriting append = [&](const QByteArray &content, FileReaders newReaders, QByteArray *newContent) {
        readers = newReaders;
        *newContent = content + kNew;
        return true;
    };
    // The read of the old content is bounded by kMaxStateFileBytes. Rows with othersWrite true
    // pass OtherWriters::AsTheModel.
    QVERIFY(RewriteFileSafely(Windows(QStringLiteral("root/run.sh")), rightsFrom, kMaxStateFileBytes, append,
                              othersWrite ? OtherWriters::AsTheModel : OtherWriters::None));

    // The result is old plus new, so the callback saw the file's content as it was before the
    // rewrite.
    QCOMPARE(ReadTestFile(file), kOld + kNew);
    QCOMPARE(uint(ModeOf(file)), newMode);
    // The expected readers come from the new mode's read bits. 0640 gives ReadGroup alone, 0600
    // gives none, and 0644 gives ReadGroup and ReadOther.
    FileReaders expected;
    expected.setFlag(QFile::ReadGroup, newMode & S_IRGRP);
    expected.setFlag(QFile::ReadOther, newMode & S_IROTH);
    QCOMPARE(readers, expected);
}

// A sparse file far larger than the disk: its content is not copied only to
// be thrown away.
void TestHostFiles::rewriteOfASparseFileCopiesNothing()
{
    // The mount goes on the root folder, so the confinement is lifted until the small disk is in
    // place.
    EndConfinement();
    SmallDisk disk(Host(QStringLiteral("root")), QStringLiteral("64k"));
    if (!disk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    QVERIFY(ConfineToRoot(WindowsFolder(Host(QStringLiteral("root")))));
    QFile file(Host(QStringLiteral("root/UpdateInfo.htm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The resize makes a 1 GiB sparse file on a 64k disk. Any copy of its content would fill the
    // disk, so success shows that nothing of it was copied.
    QVERIFY(file.resize(qint64(1) << 30));
    file.close();

    QVERIFY(WriteFileSafely(Windows(QStringLiteral("root/UpdateInfo.htm")), kNew));

    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/UpdateInfo.htm"))), kNew);
    // A lone entry means the partial file was renamed over the old name and not left beside it.
    QCOMPARE(RootEntries(), QStringList{QStringLiteral("UpdateInfo.htm")});
    // Confinement ends here, before disk is destroyed at the end of the scope.
    EndConfinement();
}

void TestHostFiles::rewriteRefusesALinkAtTheName()
{
    // A symbolic link at root/run.sh points at the outside file.
    QVERIFY(QFile::link(Host(QStringLiteral("outside/secret.txt")), Host(QStringLiteral("root/run.sh"))));

    QVERIFY(!WriteFileSafely(Windows(QStringLiteral("root/run.sh")), kNew));

    // The failure is reported as ERROR_CANT_ACCESS_FILE. The checks below show that the target is
    // unchanged and that the link itself is still in place.
    QCOMPARE(GetLastError(), ERROR_CANT_ACCESS_FILE);
    QCOMPARE(ReadTestFile(Host(QStringLiteral("outside/secret.txt"))), kOutside);
    QVERIFY(QFileInfo(Host(QStringLiteral("root/run.sh"))).isSymLink());
    QCOMPARE(RootEntries(), QStringList{QStringLiteral("run.sh")});
}

void TestHostFiles::rewriteTakesTheNameOfAHardLink()
{
    // ::link makes a hard link, so root/run.sh and outside/secret.txt share one file. Writing
    // through it would change the outside file too.
    QCOMPARE(::link(QFile::encodeName(Host(QStringLiteral("outside/secret.txt"))).constData(),
                    QFile::encodeName(Host(QStringLiteral("root/run.sh"))).constData()),
             0);

    QVERIFY(WriteFileSafely(Windows(QStringLiteral("root/run.sh")), kNew));

    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/run.sh"))), kNew);
    // The outside name keeps its old content, so the rewrite put a new file at the name and did
    // not write into the shared one.
    QCOMPARE(ReadTestFile(Host(QStringLiteral("outside/secret.txt"))), kOutside);
}

// A killed run left its partial file; the farm account made it a link.
void TestHostFiles::rewriteRecreatesALeftPartialFile()
{
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/run.sh")), kOld));
    // PartialPath gives the name the rewrite uses for its partial file. HostPath maps it back so a
    // link can be planted there first.
    const QString partial = HostPath(PartialPath(Windows(QStringLiteral("root/run.sh"))));
    QVERIFY(QFile::link(Host(QStringLiteral("outside/secret.txt")), partial));

    QVERIFY(WriteFileSafely(Windows(QStringLiteral("root/run.sh")), kNew));

    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/run.sh"))), kNew);
    QCOMPARE(ReadTestFile(Host(QStringLiteral("outside/secret.txt"))), kOutside);
    // The planted link at the partial name is gone as well, and the outside file never received
    // the new content.
    QCOMPARE(RootEntries(), QStringList{QStringLiteral("run.sh")});
}

// The farm account made a folder at the partial file's name.
void TestHostFiles::rewritePassesOverATakenPartialName()
{
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/run.sh")), kOld));
    const QString partial = HostPath(PartialPath(Windows(QStringLiteral("root/run.sh"))));
    // A folder occupies the partial name. The rewrite is expected to succeed anyway and to leave
    // the folder where it is.
    QVERIFY(QDir().mkpath(partial));

    QVERIFY(WriteFileSafely(Windows(QStringLiteral("root/run.sh")), kNew));

    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/run.sh"))), kNew);
    // The folder stays, and the comparison relies on its name sorting before "run.sh".
    QCOMPARE(RootEntries(), (QStringList{QFileInfo(partial).fileName(), QStringLiteral("run.sh")}));
}

void TestHostFiles::rewriteOnAFullDisk()
{
    EndConfinement();
    SmallDisk disk(Host(QStringLiteral("root")), QStringLiteral("64k"));
    if (!disk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    QVERIFY(ConfineToRoot(WindowsFolder(Host(QStringLiteral("root")))));
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/setup.cmd")), kOld));

    // 256 KiB of content cannot fit on a 64k disk, so the write has to fail partway.
    QVERIFY(!WriteFileSafely(Windows(QStringLiteral("root/setup.cmd")), QByteArray(256 * 1024, 'x')));

    QCOMPARE(GetLastError(), ERROR_DISK_FULL);
    // The old content survives and no partial file remains, so a failed write leaves the root as
    // it was.
    QCOMPARE(ReadTestFile(Host(QStringLiteral("root/setup.cmd"))), kOld);
    QCOMPARE(RootEntries(), QStringList{QStringLiteral("setup.cmd")});
    EndConfinement();
}

void TestHostFiles::readingStopsAtItsBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");

    QTest::newRow("at the bound") << qint64(kMaxStateFileBytes) << true;
    QTest::newRow("one byte more") << qint64(kMaxStateFileBytes + 1) << false;
    // Size 1 marks this row. It is turned into a 4 GiB sparse file below.
    QTest::newRow("huge and sparse") << qint64(1) << false;
}

void TestHostFiles::readingStopsAtItsBound()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QFile file(Host(QStringLiteral("root/version.info")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A sparse file of 4 GiB stands for any that no memory could hold.
    QVERIFY(file.resize(size == 1 ? qint64(4) << 30 : size));
    file.close();

    QByteArray content;
    QString error;
    QCOMPARE(ReadWholeFile(Windows(QStringLiteral("root/version.info")), &content, LineEnds::AsStored, &error,
                           kMaxStateFileBytes),
             read);

    // A refused read leaves content empty. A size of exactly kMaxStateFileBytes is read whole.
    QCOMPARE(content.size(), read ? int(size) : 0);
    if (!read) {
        QCOMPARE(GetLastError(), ERROR_FILE_TOO_LARGE);
        // The returned text carries the number and the message of the same error that GetLastError
        // reports.
        QCOMPARE(error, QStringLiteral("Error 223: The file is too large"));
    }
}

void TestHostFiles::readingTellsWhoMayRead_data()
{
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("everyone");
    QTest::addColumn<bool>("ownPrivate");

    // The owner may read and write, and the group and others get no bits. Each row adds its own
    // bits on top.
    const int owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // Only this row has both group and other read, and it is the only one where everyone is true.
    QTest::newRow("every account") << (owner | QFile::ReadGroup | QFile::ReadOther) << true << true;
    QTest::newRow("owner only") << owner << false << true;
    QTest::newRow("owner and group") << (owner | QFile::ReadGroup) << false << true;
    QTest::newRow("all but the group") << (owner | QFile::ReadOther) << false << true;
    // Any write bit for the group or others makes ownPrivate false, whatever the read bits are.
    QTest::newRow("group may write") << (owner | QFile::ReadGroup | QFile::WriteGroup) << false << false;
    QTest::newRow("others may write") << (owner | QFile::ReadOther | QFile::WriteOther) << false << false;
}

// What the installed state tells goes only into files that no more accounts
// may read: a licence key that only root may read tells so, and is read.
void TestHostFiles::readingTellsWhoMayRead()
{
    QFETCH(int, permissions);
    QFETCH(bool, everyone);
    QFETCH(bool, ownPrivate);
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/version.info")), kOld));
    QVERIFY(QFile::setPermissions(Host(QStringLiteral("root/version.info")), QFile::Permissions(permissions)));

    QByteArray content;
    ReadFacts facts;
    QVERIFY(ReadFileWithFacts(Windows(QStringLiteral("root/version.info")), &content, kMaxStateFileBytes, &facts));

    QCOMPARE(content, kOld);
    // LetsMoreRead(kEveryone, readers) is false only when the file is readable by everyone. A file
    // that fewer accounts may read is one that kEveryone would widen.
    QCOMPARE(LetsMoreRead(kEveryone, facts.readers), !everyone);
    // The reported readers are the file's permission flags restricted to kEveryone.
    QCOMPARE(facts.readers, FileReaders(permissions) & kEveryone);
    QCOMPARE(facts.ownPrivate, ownPrivate);
}

void TestHostFiles::factsOfNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("isLink");

    // Outside the root links are followed, as in the package folder.
    QTest::newRow("file") << "outside/secret.txt" << true << true << false << false;
    QTest::newRow("folder") << "outside" << true << false << true << false;
    QTest::newRow("missing") << "outside/gone" << false << false << false << false;
    QTest::newRow("link to a file") << "package/file-link" << true << true << false << true;
    QTest::newRow("link to a folder") << "package/folder-link" << true << false << true << true;
    // A dangling link does not exist but is still reported as a link.
    QTest::newRow("link to nothing") << "package/dangling" << false << false << false << true;
    // Below the root a link is not followed.
    QTest::newRow("link to a file below the root") << "root/file-link" << true << true << false << true;
}

void TestHostFiles::factsOfNames()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, isFile);
    QFETCH(bool, isFolder);
    QFETCH(bool, isLink);
    // The fresh folder from init() matters here. QFile::link would fail if a name from an earlier
    // row were still present.
    QVERIFY(QDir().mkpath(Host(QStringLiteral("package"))));
    QVERIFY(QFile::link(Host(QStringLiteral("outside/secret.txt")), Host(QStringLiteral("package/file-link"))));
    QVERIFY(QFile::link(Host(QStringLiteral("outside")), Host(QStringLiteral("package/folder-link"))));
    QVERIFY(QFile::link(Host(QStringLiteral("outside/gone")), Host(QStringLiteral("package/dangling"))));
    // The link inside the confined root points at the file outside it.
    QVERIFY(QFile::link(Host(QStringLiteral("outside/secret.txt")), Host(QStringLiteral("root/file-link"))));

    const FileFacts facts = FileFactsOf(Windows(name));

    QCOMPARE(facts.exists, exists);
    QCOMPARE(facts.isFile, isFile);
    QCOMPARE(facts.isFolder, isFolder);
    QCOMPARE(facts.isLink, isLink);
}

QTEST_GUILESS_MAIN(TestHostFiles)
#include "tst_hostfiles.moc"
