#include "engine/wzsetupconsole.h"
#include "support/capturedstdout.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/treesnapshot.h"
#include "support/updcopies.h"
#include "support/windowspath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char kWindowsDummy[] = "bin/win64/setupRenameTest.exe";
const char kLinuxDummy[] = "bin/lx64/setupRenameTest";
const char kWindowsDummyLine[] = "This is just a dummy file required for testing write access by the updater";
const char kLinuxDummyLine[] = "This is just a dummy file for testing write access by the updater";
const QStringList kDummyPatterns{QStringLiteral("bin/win64/setupRenameTest*"),
                                 QStringLiteral("bin/lx64/setupRenameTest*")};

// The dated lines of a dummy; each must carry the dummy's text.
int DummyLineCount(const QString &path, const QByteArray &text)
{
    const QList<QByteArray> lines = ReadTestFile(path).split('\n');
    int count = 0;
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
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
    QString RootPath(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    QString RootDir() const { return WindowsFolder(m_root); }
    void VerifyWriteAccessText(const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<wzSetupConsole> m_engine;
    QString m_root;
    QStringList m_log;
};

void TestUpdateRun::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + QLatin1String("/root");
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(QDir().mkpath(m_dir->path() + QLatin1String("/pkg/files")));

    m_engine.reset(new wzSetupConsole);
    m_engine->logToStdout = false;
    m_engine->root = m_root;
    m_engine->packageFolder = WindowsPath(m_dir->path()) + QLatin1String("\\pkg\\");
    m_log.clear();
    connect(m_engine.get(), &wzSetupConsole::WriteLogSignal, this, [this](const QString &line) { m_log << line; });
}

void TestUpdateRun::cleanup()
{
    m_engine.reset();
    m_dir.reset();
}

void TestUpdateRun::VerifyWriteAccessText(const QString &path)
{
    const QString prefix = QStringLiteral("Testing write access failed. Upate cancelled.\n\nUnable to rename/access file '")
                           + path + QStringLiteral("'\n");
    const QString suffix = QStringLiteral(
        "\nPlease try to rename the file yourself to verify write access.\n"
        "(If write access is only allowed for the admins group, please try to execute this app with admin "
        "rights)\n");
    const QString &text = m_engine->errorText;
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(text.endsWith(suffix), qPrintable(text));
    QVERIFY(text.size() >= prefix.size() + suffix.size());
    const QString reason = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    QVERIFY2(!reason.contains(QLatin1Char('\n')), qPrintable(reason));
}

void TestUpdateRun::writeAccessSkippedWithoutWin64()
{
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    const TreeSnapshot before = SnapshotTree(m_root);

    QVERIFY(m_engine->TestWriteAccess(RootDir()));
    QCOMPARE(SnapshotTree(m_root), before);
}

void TestUpdateRun::writeAccessRenamesAndRewritesDummies()
{
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/win64"))));
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    const QString windowsDummy = RootPath(QLatin1String(kWindowsDummy));
    const QString linuxDummy = RootPath(QLatin1String(kLinuxDummy));

    // A new dummy gets its line before and after the rename; the ".upd" copy holds the first.
    QVERIFY(m_engine->TestWriteAccess(RootDir()));
    QCOMPARE(DummyLineCount(windowsDummy, kWindowsDummyLine), 2);
    QCOMPARE(DummyLineCount(linuxDummy, kLinuxDummyLine), 2);
    QStringList copies = UpdCopies(windowsDummy);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(DummyLineCount(RootPath(QStringLiteral("bin/win64/")) + copies.first(), kWindowsDummyLine), 1);
    QCOMPARE(UpdCopies(linuxDummy).size(), 1);

    // An existing dummy gains one line and one more copy.
    QVERIFY(m_engine->TestWriteAccess(RootDir()));
    QCOMPARE(DummyLineCount(windowsDummy, kWindowsDummyLine), 3);
    QCOMPARE(DummyLineCount(linuxDummy, kLinuxDummyLine), 3);
    QCOMPARE(UpdCopies(windowsDummy).size(), 2);
    QCOMPARE(UpdCopies(linuxDummy).size(), 2);
    QVERIFY(m_engine->errorText.isEmpty());
}

void TestUpdateRun::writeAccessFailures_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("existingFile");
    QTest::addColumn<bool>("immutable");
    QTest::addColumn<QString>("failingFile");

    QTest::newRow("first dummy cannot be renamed")
        << QStringList{QStringLiteral("bin/win64"), QStringLiteral("bin/lx64")} << kWindowsDummy << true
        << kWindowsDummy;
    QTest::newRow("no lx64 folder") << QStringList{QStringLiteral("bin/win64")} << QString() << false << kLinuxDummy;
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
    std::unique_ptr<ImmutableFile> guard;
    if (immutable) {
        guard.reset(new ImmutableFile(RootPath(existingFile)));
        if (!guard->IsSet())
            QSKIP("chattr +i is not available here, so no file can be kept from renaming");
    }

    QVERIFY(!m_engine->TestWriteAccess(RootDir()));
    VerifyWriteAccessText(WindowsPath(RootPath(failingFile)));

    if (immutable) {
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
    const TreeSnapshot before = SnapshotTree(m_root);

    QVERIFY(!m_engine->TestWriteAccess(rootDir));
    VerifyWriteAccessText(rootDir + QLatin1String("bin\\lx64\\setupRenameTest"));
    QCOMPARE(SnapshotTree(m_root), before);
}

void TestUpdateRun::runStopsWhenWriteAccessFails()
{
    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/win64"))));
    m_engine->summaryFile = QStringLiteral("earlier summary");
    m_engine->errorText = QStringLiteral("earlier error");
    m_engine->notUpdatedHtml = QStringLiteral("earlier not updated");
    m_engine->removedHtml = QStringLiteral("earlier removed");
    m_engine->summaryHtml = QStringLiteral("earlier summary text");

    QVERIFY(!m_engine->RunUpdate());
    VerifyWriteAccessText(WindowsPath(RootPath(QLatin1String(kLinuxDummy))));
    QVERIFY(m_engine->summaryFile.isEmpty());
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
    // Items of earlier runs stay, and so does the last summary.
    QCOMPARE(m_engine->removedHtml, QStringLiteral("earlier removed"));
    QCOMPARE(m_engine->summaryHtml, QStringLiteral("earlier summary text"));
    QCOMPARE(m_log, QStringList());
}

void TestUpdateRun::runLogsStepsInOrder_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QByteArray>("steps");
    QTest::newRow("run") << false
                         << QByteArray("Renaming Executables\nRenaming Executables (0/1)\n"
                                       "Clear OLD log and all dump files\nClear old .upd files\n"
                                       "Removing files...\nRemoving folders...\nCopying new files...\n"
                                       "Set Executable rights\n");
    QTest::newRow("simulate") << true << QByteArray("Copying new files...\n");
}

// What reaches the console: the step headings in their order, the summary, the end.
void TestUpdateRun::runLogsStepsInOrder()
{
    QFETCH(bool, simulate);
    QFETCH(QByteArray, steps);

    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    QVERIFY(WriteTestFile(m_dir->path() + QLatin1String("/pkg/files/bin/win64/tool.exe"), "packaged"));
    AppendCopyEntry(*m_engine, QStringLiteral("bin\\win64\\tool.exe"));
    m_engine->simulate = simulate;
    m_engine->logToStdout = true;

    bool done = false;
    const QByteArray output = CapturedStdout([this, &done] { done = m_engine->RunUpdate(); });
    QVERIFY2(done, qPrintable(m_engine->errorText));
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

    QVERIFY(QDir().mkpath(RootPath(QStringLiteral("bin/lx64"))));
    QVERIFY(WriteTestFile(RootPath(QStringLiteral("bin/win64/tool.exe")), "installed"));
    QVERIFY(WriteTestFile(m_dir->path() + QLatin1String("/pkg/files/bin/win64/tool.exe"), "packaged"));
    AppendCopyEntry(*m_engine, QStringLiteral("bin\\win64\\tool.exe"));
    m_engine->simulate = simulate;
    const TreeSnapshot before = SnapshotTree(m_root, kDummyPatterns);

    QVERIFY2(m_engine->RunUpdate(), qPrintable(m_engine->errorText));
    QVERIFY(m_engine->errorText.isEmpty());
    QVERIFY(!m_log.isEmpty());
    QCOMPARE(m_log.last(), QStringLiteral("Installation Done."));
    QVERIFY(QFile::exists(RootPath(QLatin1String(kWindowsDummy))));

    const QStringList renamingLines = m_log.filter(QStringLiteral("Renaming Executables"));
    if (simulate) {
        QCOMPARE(renamingLines, QStringList());
        QCOMPARE(UpdCopies(RootPath(QStringLiteral("bin/win64/tool.exe"))), QStringList());
        QCOMPARE(SnapshotTree(m_root, kDummyPatterns), before);
    } else {
        QCOMPARE(m_log.mid(0, 2),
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
    QString root = backslashes ? WindowsPath(m_root) : m_root;
    if (trailingSeparator)
        root += backslashes ? QLatin1Char('\\') : QLatin1Char('/');
    m_engine->root = root;
    m_engine->simulate = true;

    QVERIFY2(m_engine->RunUpdate(), qPrintable(m_engine->errorText));
    QVERIFY(QFile::exists(RootPath(QLatin1String(kWindowsDummy))));
    QVERIFY(QFile::exists(RootPath(QLatin1String(kLinuxDummy))));
}

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
