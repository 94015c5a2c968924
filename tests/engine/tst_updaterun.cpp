/*
 * Checks the write-access test and the steps of RunUpdate on a temporary root. init gives each
 * test function, and each data row, a fresh EngineFixture. It creates an empty root folder and a
 * package folder, and sets them on the engine: the root as a plain path, the package folder in
 * Windows form with a trailing backslash. TestWriteAccess is checked through dummy files in
 * bin/win64 and bin/lx64. The tests count their dated lines and their .upd copies, match the
 * failure text exactly, and compare tree snapshots to show what a run changes and what it leaves
 * alone.
 */
#include "engine/wzsetupconsole.h"
#include "support/capturedstdout.h"
#include "support/enginefixture.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/treesnapshot.h"
#include "support/updcopies.h"
#include "support/windowspath.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

// Dummy files that TestWriteAccess creates, renames and writes lines into.
const char kWindowsDummy[] = "bin/win64/setupRenameTest.exe";
const char kLinuxDummy[] = "bin/lx64/setupRenameTest";
// Each platform's dummy gets a different line of text. DummyLineCount expects each line to end
// with ": " and this text.
const char kWindowsDummyLine[] = "This is just a dummy file required for testing write access by the updater";
const char kLinuxDummyLine[] = "This is just a dummy file for testing write access by the updater";
// Left out of the snapshots in runRenamesOnlyWhenNotSimulating, because a simulated run still
// writes the dummies.
const QStringList kDummyPatterns{QStringLiteral("bin/win64/setupRenameTest*"),
                                 QStringLiteral("bin/lx64/setupRenameTest*")};

// The dated lines of a dummy; each must carry the dummy's text.
int DummyLineCount(const QString &path, const QByteArray &text)
{
    // Split on '\n', so the empty piece after the last newline and any blank line are skipped
    // below.
    const QList<QByteArray> lines = ReadTestFile(path).split('\n');
    int count = 0;
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // One line with another ending makes the whole result -1, so a dummy with wrong text never
        // counts as having the expected number of lines.
        if (!line.trimmed().endsWith(": " + text))
            return -1;
        ++count;
    }
    return count;
}

} // namespace

class TestUpdateRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeAccessSkippedWithoutWin64();
    void writeAccessRenamesAndRewritesDummies();
    void writeAccessFailures_data();
    void writeAccessFailures();
    void writeAccessNeverWritesCutPath();
    void runStopsWhenWriteAccessFails();
    void runLogsStepsInOrder_data();
    void runLogsStepsInOrder();
    void runRenamesOnlyWhenNotSimulating_data();
    void runRenamesOnlyWhenNotSimulating();
    void runTakesRootInAnyForm_data();
    void runTakesRootInAnyForm();

private:
    // RootPath gives slash-separated paths on disk. RootDir is the root in the Windows folder form
    // that TestWriteAccess is given.
    QString RootPath(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    QString RootDir() const { return WindowsFolder(m_root); }
    void VerifyWriteAccessText(const QString &path);

    // Recreated in init and released in cleanup, so nothing written under the root survives from
    // one test or data row to the next.
    std::unique_ptr<EngineFixture> m_fixture;
    QString m_root;
};

void TestUpdateRun::init()
{
    m_fixture.reset(new EngineFixture);
    QVERIFY(m_fixture->dir.isValid());
    // The root is a subfolder of the fixture's temporary directory, which also holds pkg/files.
    m_root = m_fixture->dir.path() + QLatin1String("/root");
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(QDir().mkpath(m_fixture->dir.path() + QLatin1String("/pkg/files")));
    m_fixture->engine->root = m_root;
    // The package folder in Windows form, with a trailing backslash.
    m_fixture->engine->packageFolder = WindowsPath(m_fixture->dir.path()) + QLatin1String("\\pkg\\");
}

void TestUpdateRun::cleanup()
{
    m_fixture.reset();
}

// The error text must be the fixed prefix naming the path, then a reason on one line, then the
// fixed suffix. The reason itself is not compared.
void TestUpdateRun::VerifyWriteAccessText(const QString &path)
{
    const QString prefix = QStringLiteral("Testing write access failed. Upate cancelled.\n\nUnable to rename/access file '")
                           + path + QStringLiteral("'\n");
    const QString suffix = QStringLiteral(
        "\nPlease try to rename the file yourself to verify write access.\n"
        "(If write access is only allowed for the admins group, please try to execute this app with admin "
        "rights)\n");
    const QString &text = m_fixture->engine->errorText;
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(text.endsWith(suffix), qPrintable(text));
    // Makes sure the prefix and suffix do not overlap before the reason is cut out between them.
    QVERIFY(text.size() >= prefix.size() + suffix.size());
    const QString reason = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    QVERIFY2(!reason.contains(QLatin1Char('\n')), qPrintable(reason));
}

void TestUpdateRun::writeAccessSkippedWithoutWin64()
{
    // Without bin/win64, the check succeeds and changes nothing, even though bin/lx64 exists.
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    const TreeSnapshot before = SnapshotTree(m_root);

    QVERIFY(m_fixture->engine->TestWriteAccess(RootDir()));
    QCOMPARE(SnapshotTree(m_root), before);
}

void TestUpdateRun::writeAccessRenamesAndRewritesDummies()
{
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/win64"))));
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    const QString windowsDummy = RootPath(QLatin1String(kWindowsDummy));
    const QString linuxDummy = RootPath(QLatin1String(kLinuxDummy));

    // A new dummy gets its line before and after the rename; the ".upd" copy holds the first.
    QVERIFY(m_fixture->engine->TestWriteAccess(RootDir()));
    // Two lines: one written before the rename and one after it.
    QCOMPARE(DummyLineCount(windowsDummy, kWindowsDummyLine), 2);
    QCOMPARE(DummyLineCount(linuxDummy, kLinuxDummyLine), 2);
    QStringList copies = UpdCopies(windowsDummy);
    QCOMPARE(copies.size(), 1);
    // UpdCopies gives names within the dummy's folder, so the folder is put in front of the name.
    QCOMPARE(DummyLineCount(RootPath(QStringLiteral("bin/win64/")) + copies.first(), kWindowsDummyLine), 1);
    QCOMPARE(UpdCopies(linuxDummy).size(), 1);

    // An existing dummy gains one line and one more copy.
    QVERIFY(m_fixture->engine->TestWriteAccess(RootDir()));
    // A second check finds the dummies present: each gets one more line and one more .upd copy.
    QCOMPARE(DummyLineCount(windowsDummy, kWindowsDummyLine), 3);
    QCOMPARE(DummyLineCount(linuxDummy, kLinuxDummyLine), 3);
    QCOMPARE(UpdCopies(windowsDummy).size(), 2);
    QCOMPARE(UpdCopies(linuxDummy).size(), 2);
    QVERIFY(m_fixture->engine->errorText.isEmpty());
}

void TestUpdateRun::writeAccessFailures_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("existingFile");
    QTest::addColumn<bool>("immutable");
    QTest::addColumn<QString>("failingFile");

    // With the immutable flag set, the Windows dummy, which is handled first, cannot be renamed.
    QTest::newRow("first dummy cannot be renamed")
        << QStringList{QStringLiteral("bin/win64"), QStringLiteral("bin/lx64")} << kWindowsDummy << true
        << kWindowsDummy;
    // Its lines cannot be written, and there is no file to rename.
    QTest::newRow("first dummy is a folder")
        << QStringList{QStringLiteral("bin/win64"), QStringLiteral("bin/lx64"), QLatin1String(kWindowsDummy)}
        << QString() << false << kWindowsDummy;
    // Without bin/lx64 the check fails at the Linux dummy, after handling the Windows one.
    QTest::newRow("no lx64 folder") << QStringList{QStringLiteral("bin/win64")} << QString() << false << kLinuxDummy;
    // A .failed file beside the Windows dummy makes the check fail and name that file.
    QTest::newRow("failed marker") << QStringList{QStringLiteral("bin/win64"), QStringLiteral("bin/lx64")}
                                   << "bin/win64/setupRenameTest.exe.failed" << false
                                   << "bin/win64/setupRenameTest.exe.failed";
}

void TestUpdateRun::writeAccessFailures()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, existingFile);
    QFETCH(bool, immutable);
    QFETCH(QString, failingFile);

    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(RootPath(folder)));
    if (!existingFile.isEmpty())
        QVERIFY(WriteTestFile(RootPath(existingFile), "present\n"));
    // Holds the immutable flag until the test function returns.
    std::unique_ptr<ImmutableFile> guard;
    if (immutable) {
        guard.reset(new ImmutableFile(RootPath(existingFile)));
        // Without the flag, the rename would succeed and the row would test nothing.
        if (!guard->IsSet())
            QSKIP("chattr +i is not available here, so no file can be kept from renaming");
    }

    QVERIFY(!m_fixture->engine->TestWriteAccess(RootDir()));
    VerifyWriteAccessText(WindowsPath(RootPath(failingFile)));

    if (immutable) {
        // The refused rename left no copy, and the file keeps its content.
        QCOMPARE(UpdCopies(RootPath(existingFile)), QStringList());
        QCOMPARE(ReadTestFile(RootPath(existingFile)), QByteArray("present\n"));
    }
    if (failingFile.endsWith(QLatin1String(".failed"))) {
        // Both dummies were renamed and copied back before the marker was found.
        QCOMPARE(UpdCopies(RootPath(QLatin1String(kWindowsDummy))).size(), 1);
        QCOMPARE(UpdCopies(RootPath(QLatin1String(kLinuxDummy))).size(), 1);
        QVERIFY(QFile::exists(RootPath(QLatin1String(kWindowsDummy))));
        QVERIFY(QFile::exists(RootPath(QLatin1String(kLinuxDummy))));
    }
}

void TestUpdateRun::writeAccessNeverWritesCutPath()
{
    // The dummies' 8-bit paths hold 250 bytes; these would be cut and name other files.
    const QString root = m_root + QLatin1Char('/') + QString(235 - RootDir().size(), QLatin1Char('r'));
    QVERIFY(QDir().mkpath(root + QLatin1String("/bin/win64")));
    QVERIFY(QDir().mkpath(root + QLatin1String("/bin/lx64")));
    const QString rootDir = WindowsFolder(root);
    QCOMPARE(rootDir.size(), 236);
    // The snapshot covers the whole temporary root, long folder included, so a write anywhere,
    // even at a cut path, would show.
    const TreeSnapshot before = SnapshotTree(m_root);

    QVERIFY(!m_fixture->engine->TestWriteAccess(rootDir));
    // The error names the Windows dummy under the long root in full.
    VerifyWriteAccessText(rootDir + QLatin1String("bin\\win64\\setupRenameTest.exe"));
    QCOMPARE(SnapshotTree(m_root), before);
}

void TestUpdateRun::runStopsWhenWriteAccessFails()
{
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/win64"))));
    // Values left over from an earlier run, to see which ones a failed run clears.
    m_fixture->engine->summaryFile = QStringLiteral("earlier summary");
    m_fixture->engine->errorText = QStringLiteral("earlier error");
    m_fixture->engine->notUpdatedHtml = QStringLiteral("earlier not updated");
    m_fixture->engine->removedHtml = QStringLiteral("earlier removed");
    m_fixture->engine->summaryHtml = QStringLiteral("earlier summary text");

    QVERIFY(!m_fixture->engine->RunUpdate());
    // bin/lx64 is missing, so the check fails at the Linux dummy.
    VerifyWriteAccessText(WindowsPath(RootPath(QLatin1String(kLinuxDummy))));
    // A failed check clears the summary file name and the not-updated items, and logs no line.
    QVERIFY(m_fixture->engine->summaryFile.isEmpty());
    QVERIFY(m_fixture->engine->notUpdatedHtml.isEmpty());
    // Items of earlier runs stay, and so does the last summary.
    QCOMPARE(m_fixture->engine->removedHtml, QStringLiteral("earlier removed"));
    QCOMPARE(m_fixture->engine->summaryHtml, QStringLiteral("earlier summary text"));
    QCOMPARE(m_fixture->lines, QStringList());
}

void TestUpdateRun::runLogsStepsInOrder_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QByteArray>("steps");
    // Step headings of a real run, in the order they must appear at the start of the output.
    QTest::newRow("run") << false
                         << QByteArray("Renaming Executables\nRenaming Executables (0/1)\n"
                                       "Clear OLD log and all dump files\nClear old .upd files\n"
                                       "Removing files...\nRemoving folders...\nCopying new files...\n"
                                       "Set Executable rights\n");
    // A simulated run starts directly with copying.
    QTest::newRow("simulate") << true << QByteArray("Copying new files...\n");
}

// What reaches the console: the step headings in their order, the summary, the end.
void TestUpdateRun::runLogsStepsInOrder()
{
    QFETCH(bool, simulate);
    QFETCH(QByteArray, steps);

    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    // The package file lies under pkg/files, and its entry names it relative to the root with
    // backslashes.
    QVERIFY(WriteTestFile(m_fixture->dir.path() + QLatin1String("/pkg/files/bin/win64/tool.exe"), "packaged"));
    AppendCopyEntry(*m_fixture->engine, QStringLiteral("bin\\win64\\tool.exe"));
    m_fixture->engine->simulate = simulate;
    m_fixture->engine->logToStdout = true;

    bool done = false;
    const QByteArray output = CapturedStdout([this, &done] { done = m_fixture->engine->RunUpdate(); });
    QVERIFY2(done, qPrintable(m_fixture->engine->errorText));
    QVERIFY2(output.startsWith(steps), output.constData());
    QVERIFY2(output.endsWith("\nInstallation Done.\n"), output.constData());
}

void TestUpdateRun::runRenamesOnlyWhenNotSimulating_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::newRow("run") << false;
    QTest::newRow("simulate") << true;
}

void TestUpdateRun::runRenamesOnlyWhenNotSimulating()
{
    QFETCH(bool, simulate);

    // Only bin/lx64 is created here; bin/win64 comes from writing tool.exe into it.
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    QVERIFY(WriteTestFile(RootPath(QStringLiteral("bin/win64/tool.exe")), "installed"));
    QVERIFY(WriteTestFile(m_fixture->dir.path() + QLatin1String("/pkg/files/bin/win64/tool.exe"), "packaged"));
    AppendCopyEntry(*m_fixture->engine, QStringLiteral("bin\\win64\\tool.exe"));
    m_fixture->engine->simulate = simulate;
    // The dummies are left out of the snapshot, because the check writes them in both modes, as
    // the QVERIFY further down shows.
    const TreeSnapshot before = SnapshotTree(m_root, kDummyPatterns);

    QVERIFY2(m_fixture->engine->RunUpdate(), qPrintable(m_fixture->engine->errorText));
    QVERIFY(m_fixture->engine->errorText.isEmpty());
    QVERIFY(!m_fixture->lines.isEmpty());
    QCOMPARE(m_fixture->lines.last(), QStringLiteral("Installation Done."));
    QVERIFY(QFile::exists(RootPath(QLatin1String(kWindowsDummy))));

    const QStringList renamingLines = m_fixture->lines.filter(QStringLiteral("Renaming Executables"));
    if (simulate) {
        QCOMPARE(renamingLines, QStringList());
        // A simulated run renames nothing: no .upd copy of tool.exe, and the tree is unchanged
        // apart from the dummies.
        QCOMPARE(UpdCopies(RootPath(QStringLiteral("bin/win64/tool.exe"))), QStringList());
        QCOMPARE(SnapshotTree(m_root, kDummyPatterns), before);
    } else {
        // A real run starts with the renaming headings and leaves one .upd copy of the installed
        // tool.exe.
        QCOMPARE(m_fixture->lines.mid(0, 2),
                 (QStringList{QStringLiteral("Renaming Executables"), QStringLiteral("Renaming Executables (0/1)")}));
        QCOMPARE(UpdCopies(RootPath(QStringLiteral("bin/win64/tool.exe"))).size(), 1);
    }
}

void TestUpdateRun::runTakesRootInAnyForm_data()
{
    QTest::addColumn<bool>("backslashes");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("slashes") << false << false;
    QTest::newRow("slashes, trailing") << false << true;
    QTest::newRow("backslashes") << true << false;
    QTest::newRow("backslashes, trailing") << true << true;
}

void TestUpdateRun::runTakesRootInAnyForm()
{
    QFETCH(bool, backslashes);
    QFETCH(bool, trailingSeparator);

    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/win64"))));
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    // Four spellings of the same root: slashes or backslashes, with or without a trailing
    // separator.
    QString root = backslashes ? WindowsPath(m_root) : m_root;
    if (trailingSeparator)
        root += backslashes ? QLatin1Char('\\') : QLatin1Char('/');
    m_fixture->engine->root = root;
    m_fixture->engine->simulate = true;

    QVERIFY2(m_fixture->engine->RunUpdate(), qPrintable(m_fixture->engine->errorText));
    // Both dummies appear in the real root folder, which shows that each spelling led to the same
    // place.
    QVERIFY(QFile::exists(RootPath(QLatin1String(kWindowsDummy))));
    QVERIFY(QFile::exists(RootPath(QLatin1String(kLinuxDummy))));
}

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
