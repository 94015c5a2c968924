/*
 * Tests the delete-list step of an update. Entries added through the fixture are removed by
 * RunUpdate, and the log lines between "Removing files..." and "Copying new files..." are compared
 * with exact expected text. DeleteListFixture extends EngineFixture with helpers that write files
 * under the root, check whether they exist, and append delete entries converted to Windows-style
 * paths. Each test adds its entries and installs files first, then runs the update once and
 * inspects the tree and the captured lines.
 */
#include "engine/wzsetupconsole.h"

#include "support/capturedstdout.h"
#include "support/enginefixture.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// Helper paths are relative to root() and use '/'. AddDelete turns them into backslash form, which
// is how the expected log lines show them.
class DeleteListFixture : public EngineFixture
{
public:
    void Install(const QString &path) { QVERIFY(WriteTestFile(root() + path, "content")); }
    bool Exists(const QString &path) const { return QFileInfo::exists(root() + path); }

    void AddDelete(const QString &path, bool isFolder = false)
    {
        AppendDeleteEntry(*engine, WindowsPath(path), isFolder);
    }

    // The lines of the step itself, without the steps around it.
    QStringList StepLines() const
    {
        // The slice starts at the files heading and stops just before the copy heading. If either
        // heading is missing, or the copy heading comes first, the result is an empty list, so a
        // run without the step compares equal to QStringList().
        const int from = lines.indexOf(QStringLiteral("Removing files..."));
        const int to = lines.indexOf(QStringLiteral("Copying new files..."));
        return from < 0 || to < from ? QStringList() : lines.mid(from, to - from);
    }
};

} // namespace

class TestDeleteList : public QObject
{
    Q_OBJECT

private slots:
    void itemLineForEveryTenthFile();
    void removesFilesAndFolders_data();
    void removesFilesAndFolders();
    void failedDeletionIsReported();
};

// Lines count entries from the end of the list, kept in-house files too;
// missing files are no error.
void TestDeleteList::itemLineForEveryTenthFile()
{
    DeleteListFixture fixture;
    // Names run f01 to f25 with two-digit zero padding, and only entry 17 carries the _Inhouse
    // mark. The order of adding matters because the counter in the lines depends on it.
    for (int i = 1; i <= 25; ++i) {
        const QLatin1String mark(i == 17 ? "_Inhouse" : "");
        fixture.AddDelete(QStringLiteral("bin/old/f%1%2.dll").arg(i, 2, 10, QLatin1Char('0')).arg(mark));
    }
    // Only this one file exists on disk, so the other 24 entries point at missing files.
    fixture.Install(QStringLiteral("bin/old/f17_Inhouse.dll"));

    QVERIFY2(fixture.engine->RunUpdate(), qPrintable(fixture.engine->errorText));

    QVERIFY(fixture.Exists(QStringLiteral("bin/old/f17_Inhouse.dll")));
    // Counting from the end, f17 is entry 25 - 17 + 1 = 9 and f07 is entry 25 - 7 + 1 = 19. These
    // are the only item lines expected.
    QCOMPARE(fixture.StepLines(), (QStringList{QStringLiteral("Removing files..."),
                                               QStringLiteral("       9/ 25 Remove bin\\old\\f17_Inhouse.dll"),
                                               QStringLiteral("      19/ 25 Remove bin\\old\\f07.dll"),
                                               QStringLiteral("Removing folders...")}));
}

void TestDeleteList::removesFilesAndFolders_data()
{
    // Each row runs the same entries once for real and once with the engine's simulate flag.
    QTest::addColumn<bool>("simulate");
    QTest::newRow("run") << false;
    QTest::newRow("simulate") << true;
}

void TestDeleteList::removesFilesAndFolders()
{
    QFETCH(bool, simulate);

    DeleteListFixture fixture;
    // Three folder entries come first and six file entries follow. The counters in the expected
    // lines depend on this order.
    fixture.AddDelete(QStringLiteral("plugins/outdated_inhouse"), true);
    fixture.AddDelete(QStringLiteral("plugins/custom"), true);
    fixture.AddDelete(QStringLiteral("sub/cfg_old/presets"), true);
    fixture.AddDelete(QStringLiteral("render_apps/_config/old.ini"));
    fixture.AddDelete(QStringLiteral("render_apps/_config/myStudio_INHOUSE.py"));
    fixture.AddDelete(QStringLiteral("bin/win64/missing.dll"));
    fixture.AddDelete(QStringLiteral("sub/old.txt"));
    fixture.AddDelete(QStringLiteral("bin/win64/gone1.dll"));
    fixture.AddDelete(QStringLiteral("bin/win64/gone2.dll"));
    fixture.engine->simulate = simulate;

    // Besides the listed paths, the wz_original copies beside them must be gone too.
    const QStringList removed{QStringLiteral("plugins/outdated_inhouse"),
                              QStringLiteral("plugins/custom/x.folder"),
                              QStringLiteral("sub/cfg_old/presets"),
                              QStringLiteral("sub/cfg_old/wz_original/presets"),
                              QStringLiteral("render_apps/_config/old.ini"),
                              QStringLiteral("render_apps/_config/wz_original/old.ini"),
                              QStringLiteral("sub/old.txt")};
    // Files that no entry names must survive, and so must the in-house file with its wz_original
    // copy. Since custom.ini stays, the plugins/custom folder cannot be removed.
    const QStringList kept{QStringLiteral("plugins/custom/custom.ini"),
                           QStringLiteral("render_apps/_config/myStudio_INHOUSE.py"),
                           QStringLiteral("render_apps/_config/wz_original/myStudio_INHOUSE.py"),
                           QStringLiteral("render_apps/_config/keep.ini"),
                           QStringLiteral("sub/cfg_old/other.ini")};
    // These are the files the run may remove. The .folder and marker files only make the listed
    // folders non-empty on disk.
    for (const char *path : {"plugins/outdated_inhouse/x.folder", "plugins/outdated_inhouse/wz_original/a.py",
                             "plugins/custom/x.folder", "sub/cfg_old/presets/marker.folder",
                             "sub/cfg_old/wz_original/presets/marker.folder", "render_apps/_config/old.ini",
                             "render_apps/_config/wz_original/old.ini", "sub/old.txt"})
        fixture.Install(QLatin1String(path));
    for (const QString &path : kept)
        fixture.Install(path);
    // The snapshot is taken after all installs, so the simulate row can require the tree to be
    // unchanged.
    const TreeSnapshot before = SnapshotTree(fixture.root());

    QVERIFY2(fixture.engine->RunUpdate(), qPrintable(fixture.engine->errorText));

    // In simulation the tree must equal the snapshot, and the step must print not even its
    // heading.
    if (simulate) {
        QCOMPARE(SnapshotTree(fixture.root()), before);
        QCOMPARE(fixture.StepLines(), QStringList());
        QVERIFY(!fixture.lines.contains(QStringLiteral("Removing files...")));
        return;
    }
    for (const QString &path : removed)
        QVERIFY2(!fixture.Exists(path), qPrintable(path));
    for (const QString &path : kept)
        QVERIFY2(fixture.Exists(path), qPrintable(path));
    // Six files, then the folders from the last: the ninth entry met is the first folder.
    // The in-house test is for files only.
    QCOMPARE(fixture.StepLines(), (QStringList{QStringLiteral("Removing files..."),
                                               QStringLiteral("Removing folders..."),
                                               QStringLiteral("       8/  9 NOT removed [plugins\\custom]"),
                                               QStringLiteral("       9/  9 Removed [plugins\\outdated_inhouse]")}));
}

// A notice on both outputs; the folder that stays is told only to the window.
void TestDeleteList::failedDeletionIsReported()
{
    DeleteListFixture fixture;
    // With stdout logging on, the notice can be captured as the console shows it.
    fixture.engine->logToStdout = true;
    fixture.AddDelete(QStringLiteral("plugins/custom"), true);
    fixture.AddDelete(QStringLiteral("sub/locked.ini"));
    fixture.Install(QStringLiteral("plugins/custom/custom.ini"));
    fixture.Install(QStringLiteral("sub/locked.ini"));
    // The guard makes locked.ini undeletable. Where the flag cannot be set, the test skips rather
    // than fails.
    const ImmutableFile guard(fixture.root() + QLatin1String("sub/locked.ini"));
    if (!guard.IsSet())
        QSKIP("chattr +i is not available on this file system");

    bool done = false;
    const QByteArray output = CapturedStdout([&] { done = fixture.engine->RunUpdate(); });
    QVERIFY2(done, qPrintable(fixture.engine->errorText));

    QVERIFY(fixture.Exists(QStringLiteral("sub/locked.ini")));
    // The fixed start is built from the root in Windows form. The system's reason after "Unable to
    // delete file; " varies, so only the text around it is matched.
    const QByteArray start = "Removing files...\nUnable to delete file\n '"
                             + WindowsPath(fixture.root()).toLatin1() + "sub\\locked.ini' !\nUnable to delete file; ";
    const QByteArray end = ". \n Installation continues...!\nRemoving folders...\nCopying new files...\n";
    const int from = output.indexOf(start);
    QVERIFY2(from >= 0, output.constData());
    const int to = output.indexOf(end, from);
    QVERIFY2(to > from, output.constData());
    // The varying reason must stay on a single line, so no newline may appear between the two
    // fixed parts.
    QVERIFY2(!output.mid(from + start.size(), to - from - start.size()).contains('\n'), output.constData());
}

QTEST_GUILESS_MAIN(TestDeleteList)
#include "tst_deletelist.moc"
