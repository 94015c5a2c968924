/*
 * Tests MoveDeprecatedFiles and its part in a re-install run. Files in a folder that the package's
 * copy list does not name are moved into a "deprecated" sub-folder, and each move is logged as a
 * Moving line and appended as an HTML list item to removedHtml. ReinstallFixture sets the engine's
 * reinstall and update flags, writes installed files whose content records their own path, and
 * writes package files together with copy entries. Tests call MoveDeprecatedFiles on a single
 * folder or run RunUpdate, then compare the tree, the Moving lines and removedHtml.
 */
#include "engine/wzsetupconsole.h"

#include "foundation/accessrights.h"
#include "support/enginefixture.h"
#include "support/filemode.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The folder most tests work in, relative to the root and '/'-separated.
const QString kConfig = QStringLiteral("render_apps/_config");

// Builds the expected progress line with the position right-aligned in two columns and the count
// in three. For example, MovingLine(1, 1, p) gives "      1/  1 Moving " followed by p.
QString MovingLine(int position, int count, const QString &shownPath)
{
    return QStringLiteral("     %1/%2 Moving ").arg(position, 2).arg(count, 3) + shownPath;
}

// One list item in the form removedHtml holds it, with its trailing newline.
QString RemovedItem(const QString &shownPath)
{
    return QLatin1String("    <li> ") + shownPath + QLatin1String("</li>\n");
}

// An installation root and a package beside it, set up for a re-install as
// the window leaves the engine.
class ReinstallFixture : public EngineFixture
{
public:
    ReinstallFixture()
    {
        engine->reinstall = true;
        engine->isUpdate = true;
    }

    // The content records the file's own path, so a later read can tell which place the file came
    // from.
    void Install(const QString &path) { QVERIFY(WriteTestFile(root() + path, "installed " + path.toUtf8())); }
    bool IsInstalled(const QString &path) const { return QFileInfo(root() + path).isFile(); }
    // True only when the file at path holds exactly what Install wrote for originalPath. This
    // shows that a moved file kept its content rather than being written anew.
    bool HoldsOriginal(const QString &path, const QString &originalPath) const
    {
        return ReadTestFile(root() + path) == "installed " + originalPath.toUtf8();
    }

    // A folder entry writes no package file and only adds the entry to the copy list.
    void AddCopyEntry(const QString &path, bool isFolder = false)
    {
        if (!isFolder)
            QVERIFY(WriteTestFile(packageFiles() + path, "package " + path.toUtf8()));
        AppendCopyEntry(*engine, WindowsPath(path), isFolder);
    }

    QStringList MovingLines() const
    {
        // Matches any Moving line whatever its padding. Being static, the expression is built
        // once.
        static const QRegularExpression moving(QStringLiteral("^ +\\d+/ *\\d+ Moving "));
        return lines.filter(moving);
    }
};

} // namespace

class TestDeprecated : public QObject
{
    Q_OBJECT

private slots:
    void movesFilesThePackageLacks_data();
    void movesFilesThePackageLacks();
    void firstHiddenFileStays();
    void itemsAccumulate();
    void failedMoveIsSaid();
    void keepsRights();
    void oddEntriesStay_data();
    void oddEntriesStay();
    void reinstallRun_data();
    void reinstallRun();
};

void TestDeprecated::movesFilesThePackageLacks_data()
{
    QTest::addColumn<QStringList>("installed");     // relative to the folder
    QTest::addColumn<QStringList>("listedFiles");   // Copy list, relative to the folder
    QTest::addColumn<QStringList>("listedFolders");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("moved");             // empty: nothing moves

    QTest::newRow("every file listed") << QStringList{QStringLiteral("a.ini"), QStringLiteral("b.ini")}
                                       << QStringList{QStringLiteral("a.ini"), QStringLiteral("b.ini")} << QStringList()
                                       << false << QString();
    QTest::newRow("unlisted file") << QStringList{QStringLiteral("a.ini"), QStringLiteral("b.ini")}
                                   << QStringList{QStringLiteral("a.ini")} << QStringList() << false << "b.ini";
    // A.ini is installed but a.ini is listed, and the row expects A.ini to move, so names are
    // matched with case.
    QTest::newRow("names compared with case")
        << QStringList{QStringLiteral("A.ini")} << QStringList{QStringLiteral("a.ini")} << QStringList() << false
        << "A.ini";
    // A folder entry with the same path as the file does not count as listing it, so c.ini moves.
    QTest::newRow("folder entry with the file's path") << QStringList{QStringLiteral("c.ini")} << QStringList()
                                                       << QStringList{QStringLiteral("c.ini")} << false << "c.ini";
    // maya/x.ini is unlisted yet is expected to stay, since only files directly in the folder are
    // treated.
    QTest::newRow("sub-folders not entered")
        << QStringList{QStringLiteral("a.ini"), QStringLiteral("maya/x.ini")} << QStringList{QStringLiteral("a.ini")}
        << QStringList() << false << QString();
    // The Moving line and the list item are still expected, but the file must stay in place.
    QTest::newRow("simulate") << QStringList{QStringLiteral("a.ini"), QStringLiteral("b.ini")}
                              << QStringList{QStringLiteral("a.ini")} << QStringList() << true << "b.ini";
}

void TestDeprecated::movesFilesThePackageLacks()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, listedFiles);
    QFETCH(QStringList, listedFolders);
    QFETCH(bool, simulate);
    QFETCH(QString, moved);

    ReinstallFixture fixture;
    for (const QString &name : installed)
        fixture.Install(kConfig + QLatin1Char('/') + name);
    for (const QString &name : listedFiles)
        fixture.AddCopyEntry(kConfig + QLatin1Char('/') + name);
    for (const QString &name : listedFolders)
        fixture.AddCopyEntry(kConfig + QLatin1Char('/') + name, true);
    fixture.engine->simulate = simulate;

    fixture.engine->MoveDeprecatedFiles(kConfig);

    const QString deprecated = kConfig + QLatin1String("/deprecated/");
    // The deprecated folder must exist exactly when a file was due to move, also in simulation,
    // where the move itself is skipped.
    QCOMPARE(QFileInfo(fixture.root() + deprecated).isDir(), !moved.isEmpty());
    for (const QString &name : installed) {
        const QString path = kConfig + QLatin1Char('/') + name;
        const bool goes = name == moved && !simulate;
        QCOMPARE(fixture.IsInstalled(path), !goes);
        QCOMPARE(fixture.IsInstalled(deprecated + name), goes);
        if (goes)
            QVERIFY(fixture.HoldsOriginal(deprecated + name, path));
    }
    // The shown path is the folder in backslash form, then '/', then the file name.
    const QString shown = QLatin1String("render_apps\\_config/") + moved;
    // A single move is counted 1/1. When nothing moves, there is no Moving line and removedHtml
    // stays empty.
    QCOMPARE(fixture.MovingLines(), moved.isEmpty() ? QStringList() : QStringList{MovingLine(1, 1, shown)});
    QCOMPARE(fixture.engine->removedHtml, moved.isEmpty() ? QString() : RemovedItem(shown));
}

// Only the first of several hidden files (in listing order) stays.
void TestDeprecated::firstHiddenFileStays()
{
    ReinstallFixture fixture;
    const QStringList hidden{QStringLiteral(".a"), QStringLiteral(".b"), QStringLiteral(".c")};
    for (const QString &name : hidden)
        fixture.Install(kConfig + QLatin1Char('/') + name);

    fixture.engine->MoveDeprecatedFiles(kConfig);

    QStringList stayed;
    for (const QString &name : hidden) {
        if (fixture.IsInstalled(kConfig + QLatin1Char('/') + name))
            stayed << name;
        else
            QVERIFY(fixture.IsInstalled(kConfig + QLatin1String("/deprecated/") + name));
    }
    // Which of the three stays depends on the listing order, so only the count is checked.
    QCOMPARE(stayed.size(), 1);
    const QStringList lines = fixture.MovingLines();
    // The two moves are numbered 1/2 and 2/2. Only the part up to the dot is compared, because the
    // file names are not known in advance.
    QCOMPARE(lines.size(), 2);
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(MovingLine(i + 1, 2, QLatin1String("render_apps\\_config/."))),
                 qPrintable(lines.at(i)));
    // The file that stayed must not appear as a list item.
    QVERIFY(!fixture.engine->removedHtml.contains(stayed.first() + QLatin1String("</li>")));
}

// Nothing clears the list: items of earlier calls and runs stay in front.
void TestDeprecated::itemsAccumulate()
{
    ReinstallFixture fixture;
    // An item from an earlier call is seeded so the test can check that it is kept in front.
    fixture.engine->removedHtml = RemovedItem(QStringLiteral("render_apps\\_config/earlier.ini"));
    fixture.Install(QStringLiteral("render_apps/_setenv/win/old.bat"));
    fixture.Install(QStringLiteral("render_apps/_setenv/lx/old.sh"));

    fixture.engine->MoveDeprecatedFiles(QStringLiteral("render_apps/_setenv/win"));
    // The folder is given here with backslashes. The expected item keeps that form, followed by
    // '/' and the name.
    fixture.engine->MoveDeprecatedFiles(QStringLiteral("render_apps\\_setenv\\lx"));

    QCOMPARE(fixture.engine->removedHtml, RemovedItem(QStringLiteral("render_apps\\_config/earlier.ini"))
                                              + RemovedItem(QStringLiteral("render_apps\\_setenv\\win/old.bat"))
                                              + RemovedItem(QStringLiteral("render_apps\\_setenv\\lx/old.sh")));
}

// A file whose move fails stays, is said, and is not listed as moved.
void TestDeprecated::failedMoveIsSaid()
{
    ReinstallFixture fixture;
    const QString path = kConfig + QLatin1String("/b.ini");
    const QString blocked = kConfig + QLatin1String("/deprecated/b.ini");
    fixture.Install(path);
    // An earlier, immutable copy already sits at the target, so the move of b.ini cannot take
    // place.
    QVERIFY(WriteTestFile(fixture.root() + blocked, "earlier copy"));
    const ImmutableFile guard(fixture.root() + blocked);
    if (!guard.IsSet())
        QSKIP("chattr +i is not available on this file system");

    fixture.engine->MoveDeprecatedFiles(kConfig);

    QVERIFY(fixture.HoldsOriginal(path, path));
    // The blocking copy must not be overwritten.
    QCOMPARE(ReadTestFile(fixture.root() + blocked), QByteArray("earlier copy"));
    QCOMPARE(fixture.MovingLines(), QStringList());
    QCOMPARE(fixture.engine->removedHtml, QString());
    // The text is matched up to the varying reason. The notice must appear exactly once and end
    // with the fixed closing sentence.
    const QStringList said = fixture.lines.filter(QStringLiteral("Unable to move 'render_apps\\_config/b.ini' into "
                                                                 "'deprecated': "));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().endsWith(QLatin1String(". It stays where it is.")), qPrintable(said.first()));
}

// A file only root may read stays so in "deprecated", also where the folder
// gives new files rights for every account.
void TestDeprecated::keepsRights()
{
    ReinstallFixture fixture;
    const QString path = kConfig + QLatin1String("/license.key");
    fixture.Install(path);
    // The deprecated folder is made in advance so its access can be set before any file moves into
    // it.
    QVERIFY(QDir().mkpath(fixture.root() + kConfig + QLatin1String("/deprecated")));
    CWidePath deprecated(WindowsPath(fixture.root() + kConfig + QLatin1String("/deprecated")));
    QVERIFY(GrantFolderAccess(deprecated));
    // The file gets owner read and write only, which leaves group and others no rights.
    QVERIFY(QFile::setPermissions(fixture.root() + path, QFile::ReadOwner | QFile::WriteOwner));

    fixture.engine->MoveDeprecatedFiles(kConfig);

    const QString moved = fixture.root() + kConfig + QLatin1String("/deprecated/license.key");
    QVERIFY(fixture.HoldsOriginal(kConfig + QLatin1String("/deprecated/license.key"), path));
    // After the move the file must have the same owner-only rights it had before, whatever the
    // folder grants.
    QCOMPARE(ModeOf(moved), mode_t(0600));
}

void TestDeprecated::oddEntriesStay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link") << QStringLiteral("link");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
}

// An entry that is no regular file is neither waited for nor listed: it stays
// with a notice, once per run.
void TestDeprecated::oddEntriesStay()
{
    QFETCH(QString, kind);
    ReinstallFixture fixture;
    fixture.Install(kConfig + QLatin1String("/old.ini"));
    const QString odd = fixture.root() + kConfig + QLatin1String("/odd");
    // The link points at old.ini, which the run itself moves, so afterwards the link may dangle.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(fixture.root() + kConfig + QLatin1String("/old.ini"), odd));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0666), 0);

    QVERIFY2(fixture.engine->RunUpdate(), qPrintable(fixture.engine->errorText));

    const QString shown = QStringLiteral("render_apps\\_config/odd");
    // QFileInfo::exists follows links and reports false for a dangling one, so isSymLink covers
    // that case.
    QVERIFY(QFileInfo(odd).isSymLink() || QFileInfo(odd).exists());
    QVERIFY(!QFileInfo::exists(fixture.root() + kConfig + QLatin1String("/deprecated/odd")));
    const QString notice = QLatin1Char('\'') + shown + QLatin1String("' is no regular file and stays where it is.");
    // count() matches whole lines, so exactly one line must equal the notice.
    QCOMPARE(fixture.lines.count(notice), 1);
    const QString movedOld = QStringLiteral("render_apps\\_config/old.ini");
    // Only old.ini moves, numbered 1/1, so the odd entry is not counted among the moves.
    QCOMPARE(fixture.MovingLines(), QStringList{MovingLine(1, 1, movedOld)});
    QCOMPARE(fixture.engine->removedHtml, RemovedItem(movedOld));
}

void TestDeprecated::reinstallRun_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::newRow("re-install") << false;
    QTest::newRow("simulated re-install") << true;
}

// The run treats each of the four folders once.
void TestDeprecated::reinstallRun()
{
    QFETCH(bool, simulate);

    ReinstallFixture fixture;
    fixture.engine->simulate = simulate;
    // Each folder gets one listed file and one unlisted file with its own name, so every Moving
    // line can be traced to its folder.
    const QStringList folders{QStringLiteral("render_apps/_config"), QStringLiteral("render_apps/_setenv/win"),
                              QStringLiteral("render_apps/_setenv/lx"), QStringLiteral("render_apps/_setenv/mac")};
    const QStringList unlisted{QStringLiteral("old.ini"), QStringLiteral("old.bat"), QStringLiteral("old.sh"),
                               QStringLiteral("old.csh")};
    for (int i = 0; i < folders.size(); ++i) {
        fixture.Install(folders.at(i) + QLatin1String("/listed.txt"));
        fixture.AddCopyEntry(folders.at(i) + QLatin1String("/listed.txt"));
        fixture.Install(folders.at(i) + QLatin1Char('/') + unlisted.at(i));
    }
    fixture.Install(QStringLiteral("render_apps/_setenv/old.ini"));  // not one of the four folders

    QVERIFY2(fixture.engine->RunUpdate(), qPrintable(fixture.engine->errorText));

    QStringList expectedLines;
    QString expectedItems;
    for (int i = 0; i < folders.size(); ++i) {
        const QString original = folders.at(i) + QLatin1Char('/') + unlisted.at(i);
        const QString deprecated = folders.at(i) + QLatin1String("/deprecated/") + unlisted.at(i);
        // The deprecated folder is expected in every folder, also in simulation.
        QVERIFY(QFileInfo(fixture.root() + folders.at(i) + QLatin1String("/deprecated")).isDir());
        // In simulation the unlisted file stays in place and no copy appears in deprecated.
        QCOMPARE(fixture.IsInstalled(original), simulate);
        QCOMPARE(fixture.IsInstalled(deprecated), !simulate);
        if (!simulate)
            QVERIFY(fixture.HoldsOriginal(deprecated, original));
        // WindowsPath turns the folder into backslash form, matching how the engine shows it.
        const QString shown = WindowsPath(folders.at(i)) + QLatin1Char('/') + unlisted.at(i);
        expectedLines << MovingLine(1, 1, shown);
        expectedItems += RemovedItem(shown);
    }
    // A file outside the four folders must stay even though nothing lists it.
    QVERIFY(fixture.IsInstalled(QStringLiteral("render_apps/_setenv/old.ini")));
    QCOMPARE(fixture.MovingLines(), expectedLines);
    QCOMPARE(fixture.engine->removedHtml, expectedItems);
}

QTEST_GUILESS_MAIN(TestDeprecated)
#include "tst_deprecated.moc"
