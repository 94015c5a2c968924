/*
 * Tests the console target check through EngineFixture, which records each log line in `lines` or,
 * with `logToStdout` set, writes it to standard output. Each test gets a new fixture and a
 * temporary folder whose `pkg` sub-folder is the package folder. The tests then pick a root and an
 * update flag, call `CheckConsoleTarget` through `Check`, and compare the logged lines with the
 * message constants below. Refusals return false and set neither `errorText` nor `notUpdatedHtml`.
 * Warnings come before the check of the folder itself, and a fresh installation into a folder with
 * content empties that folder unless the run is simulated.
 */
#include "engine/wzsetupconsole.h"
#include "support/capturedstdout.h"
#include "support/enginefixture.h"
#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

// Logged on every accepted fresh installation, after any path warnings; an update never logs it.
const QString kAccessRightsLine = QStringLiteral(
    "The installer will change the user access rights for the WZ folder.\n\n"
    "It will enable the 'inherit permissions for subfolders' flag (highly recommended/required).\n"
    " The users that have access will be set to 'EveryOne' and 'Administrators'.\n");
// Expected whenever the root is the folder that holds `pkg`, however that folder is spelled.
const QString kInsideRootLine = QStringLiteral(
    "This setup application cannot be placed inside the WZ root folder! Please copy the setup folder into any "
    "other folder.\n");
// Neither -wzRoot nor WZ_ROOT gave a root.
const QString kNoRootLine =
    QStringLiteral("No WZ root folder is given: neither -wzRoot nor the environment variable WZ_ROOT names a Vantreo "
                   "installation. Please start the setup with -wzRoot <path>.\n");
// A marker in the data rows that `refusals` turns into a null root, so the engine sees no root at
// all.
const QString kNoRoot = QStringLiteral("<none>");
// Logged for a root with a space, only on a fresh installation.
const QString kBlanksLine = QStringLiteral(
    "It is recommended to have no spaces in the path to WZ!\n\n(A plugin or render config could have problems)\n");
// Logged when the Windows form of the root, trailing backslash included, is longer than 100
// characters (101 warns, 100 does not).
const QString kLengthLine =
    QStringLiteral("It is recommended that the base path of WZ has less than 100 characters.\n");

// Takes the root already in Windows form, or the "%R" placeholder that the caller replaces later.
QString NotEmptyLine(const QString &rootFolder)
{
    return QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and folders in '")
           + rootFolder + QStringLiteral("'!\n(no matter if WZ files or not)\n");
}

} // namespace

class TestConsoleCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void findingsAreNotices_data();
    void findingsAreNotices();
    void siblingOfPackageFolderIsNotInside();
    void relativeRootWithColonIsNoNetworkPath();
    void lengthWarning_data();
    void lengthWarning();
    void blanksWarnOnlyForFreshInstallation();
    void updateOfInstallationPasses();
    void freshInstallationIntoEmptyFolder();
    void freshInstallationEmptiesFolder_data();
    void freshInstallationEmptiesFolder();
    void simulatedFreshInstallationKeepsFolder();

private:
    // Joins with '/', so `Folder(QString())` is the temporary folder with a trailing slash, which
    // is the parent of the package.
    QString Folder(const QString &name) const { return m_fixture->dir.path() + QLatin1Char('/') + name; }
    // Sets root and mode, then runs the check once.
    bool Check(const QString &hostRoot, bool isUpdate);

    // Rebuilt in `init`, so lines and flags such as `simulate` or `logToStdout` do not carry over
    // from one test to the next.
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestConsoleCheck::init()
{
    m_fixture.reset(new EngineFixture);
    QVERIFY(m_fixture->dir.isValid());
    // The package folder must exist so that the temporary folder really is its parent.
    QVERIFY(QDir().mkpath(Folder(QStringLiteral("pkg/files"))));
    m_fixture->engine->packageFolder = WindowsFolder(Folder(QStringLiteral("pkg")));
}

void TestConsoleCheck::cleanup()
{
    m_fixture.reset();
}

bool TestConsoleCheck::Check(const QString &hostRoot, bool isUpdate)
{
    m_fixture->engine->root = hostRoot;
    m_fixture->engine->isUpdate = isUpdate;
    // Both outputs get stale text first, so a test can show that the check resets them.
    m_fixture->engine->errorText = QStringLiteral("left over");
    m_fixture->engine->notUpdatedHtml = QStringLiteral("left over");
    return m_fixture->engine->CheckConsoleTarget();
}

void TestConsoleCheck::refusals_data()
{
    // A root containing ':' is taken as it stands; any other root is put under the temporary
    // folder.
    QTest::addColumn<QString>("root");  // relative to the temporary folder unless it has a drive letter
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<QString>("line");  // %R stands for the root as quoted

    // An empty name gives the temporary folder itself, which holds `pkg`.
    QTest::newRow("package inside root") << "" << false << kInsideRootLine;
    QTest::newRow("package inside root, update") << "" << true << kInsideRootLine;
    // Named otherwise, the root still resolves to the folder that holds the package.
    QTest::newRow("package inside root, as <parent>/.") << "." << false << kInsideRootLine;
    QTest::newRow("package inside root, as pkg/..") << "pkg/.." << false << kInsideRootLine;
    // `parent-link` is a link to the temporary folder, created in `refusals`, so the check must
    // follow the link to see where it points.
    QTest::newRow("package inside root, through a link to the parent") << "parent-link" << false << kInsideRootLine;
    QTest::newRow("package inside root, through a link, update") << "parent-link/." << true << kInsideRootLine;
    // Neither a root nor a usable environment value, in both modes.
    QTest::newRow("no root") << kNoRoot << false << kNoRootLine;
    QTest::newRow("no root, update") << kNoRoot << true << kNoRootLine;
    // The quoted path is `WindowsFolder(hostRoot)`, which ends in a backslash, as the drive-letter
    // row shows with 'C:\farm\'.
    QTest::newRow("missing folder") << "missing" << false << "Unable to access directory '%R' !";
    QTest::newRow("drive letter") << "C:\\farm" << false << "Unable to access directory 'C:\\farm\\' !";
    // `farm` exists but holds no `bin/win/wzClient.exe`, which the passing update tests create to
    // make a folder an installation.
    QTest::newRow("update without installation") << "farm" << true << "'%R' is not an Vantreo installation!\n";
}

void TestConsoleCheck::refusals()
{
    QFETCH(QString, root);
    QFETCH(bool, isUpdate);
    QFETCH(QString, line);

    // These are created for every row, so `farm` and the link exist even for rows that do not use
    // them.
    QVERIFY(QDir().mkpath(Folder(QStringLiteral("farm"))));
    QVERIFY(QFile::link(m_fixture->dir.path(), Folder(QStringLiteral("parent-link"))));
    // For example, "missing" becomes `<tmp>/missing`, "C:\farm" stays as it is, and `kNoRoot`
    // becomes a null QString.
    const QString hostRoot = root == kNoRoot ? QString() : root.contains(QLatin1Char(':')) ? root : Folder(root);
    QVERIFY(!Check(hostRoot, isUpdate));
    // Exactly one line: a refusal stops the check after its message.
    QCOMPARE(m_fixture->lines, QStringList{QString(line).replace(QLatin1String("%R"), WindowsFolder(hostRoot))});
    // Findings are log lines only.
    QVERIFY(m_fixture->engine->errorText.isEmpty());
    QVERIFY(m_fixture->engine->notUpdatedHtml.isEmpty());
}

void TestConsoleCheck::findingsAreNotices_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("lines");  // %R stands for the root as quoted

    // A root with a blank that is over 100 characters long and does not exist: both warnings come
    // before the refusal, so the warnings are checked first.
    QTest::newRow("warnings, then a refusal")
        << QStringLiteral("missing farm ") + QString(100, QLatin1Char('x')) << QStringList() << false
        << QStringList{kBlanksLine, kLengthLine, QStringLiteral("Unable to access directory '%R' !")};
    // Any content, here one file in a sub-folder, makes a fresh installation log the not-empty
    // line, and the check still returns true.
    QTest::newRow("fresh installation into a folder with files")
        << "farm" << QStringList{QStringLiteral("sub/a.cfg")} << true
        << QStringList{kAccessRightsLine, NotEmptyLine(QStringLiteral("%R"))};
}

// Every finding goes to both outputs and lets no events run.
void TestConsoleCheck::findingsAreNotices()
{
    QFETCH(QString, root);
    QFETCH(QStringList, files);
    QFETCH(bool, result);
    QFETCH(QStringList, lines);

    const QString hostRoot = Folder(root);
    const QStringList expected = lines.replaceInStrings(QLatin1String("%R"), WindowsFolder(hostRoot));
    // Called before each pass, because the first pass of the folder-with-files row empties the
    // root.
    const auto prepare = [&] {
        for (const QString &file : files)
            QVERIFY(WriteTestFile(hostRoot + QLatin1Char('/') + file, "content"));
    };

    prepare();
    QObject context;
    bool eventsRan = false;
    // Queued, so it runs only if something processes the event loop; `eventsRan` stays false when
    // the check never does.
    QMetaObject::invokeMethod(&context, [&eventsRan] { eventsRan = true; }, Qt::QueuedConnection);
    QCOMPARE(Check(hostRoot, false), result);
    QCOMPARE(m_fixture->lines, expected);
    QVERIFY(!eventsRan);

    prepare();
    m_fixture->lines.clear();
    // In the second pass every line goes to stdout instead of `lines`.
    m_fixture->engine->logToStdout = true;
    // Starts as the wrong answer, so the compare fails if the lambda never ran.
    bool consoleResult = !result;
    const QByteArray output = CapturedStdout([&] { consoleResult = Check(hostRoot, false); });
    QCOMPARE(consoleResult, result);
    // Each message is written and followed by a newline; most messages already end in '\n', so
    // they show up doubled.
    QCOMPARE(output, (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    QCOMPARE(m_fixture->lines, QStringList());
}

void TestConsoleCheck::siblingOfPackageFolderIsNotInside()
{
    // "pk" is a prefix of "pkg" as a string, so the inside test must compare whole folder names
    // and not raw prefixes.
    const QString sibling = Folder(QStringLiteral("pk"));
    QVERIFY(QDir().mkpath(sibling));
    m_fixture->engine->packageFolder = WindowsFolder(Folder(QStringLiteral("pkg")));

    QVERIFY(Check(sibling, false));
    QCOMPARE(m_fixture->lines, QStringList{kAccessRightsLine});

    // The same comparison ignores case: the root in capitals still holds the package.
    m_fixture->lines.clear();
    // The temporary folder in capitals, with its trailing slash.
    QVERIFY(!Check(Folder(QString()).toUpper(), false));
    QCOMPARE(m_fixture->lines, QStringList{kInsideRootLine});
}

void TestConsoleCheck::relativeRootWithColonIsNoNetworkPath()
{
    // A drive-letter root cannot exist here; "1:farm\sub" is a folder that does,
    // relative to the current folder, with ':' as its second character.
    QVERIFY(QDir().mkpath(Folder(QStringLiteral("1:farm/sub"))));
    // The current folder is process-wide, so it is restored before any assertion can return early.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_fixture->dir.path()));
    const bool result = Check(QStringLiteral("1:farm/sub"), false);
    QDir::setCurrent(previous);

    QVERIFY(!result);
    // The relative root is quoted in Windows form with a trailing backslash and refused as a
    // network path.
    QCOMPARE(m_fixture->lines, QStringList{QStringLiteral("'1:farm\\sub\\' is not a network path!\n")});
}

void TestConsoleCheck::lengthWarning_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<bool>("warns");
    // Both modes share the 100-character threshold.
    QTest::newRow("100 characters") << 100 << false << false;
    QTest::newRow("101 characters") << 101 << false << true;
    QTest::newRow("100 characters, update") << 100 << true << false;
    QTest::newRow("101 characters, update") << 101 << true << true;
}

void TestConsoleCheck::lengthWarning()
{
    QFETCH(int, length);
    QFETCH(bool, isUpdate);
    QFETCH(bool, warns);

    const QString base = Folder(QString());
    // The number of characters to append so that the Windows form reaches `length`.
    const int padding = length - WindowsFolder(base).size();
    QVERIFY(padding > 0);
    // One character fewer than `padding`, because `WindowsFolder` adds a trailing backslash; the
    // next line confirms the exact length.
    const QString root = base + QString(padding - 1, QLatin1Char('r'));
    QCOMPARE(WindowsFolder(root).size(), length);
    QVERIFY(QDir().mkpath(root));
    // An update needs an existing installation, so the client executable is planted.
    if (isUpdate)
        QVERIFY(WriteTestFile(root + QLatin1String("/bin/win/wzClient.exe"), "client"));

    QVERIFY(Check(root, isUpdate));
    QStringList expected;
    if (!isUpdate)
        expected << kAccessRightsLine;
    // The length warning comes before the access-rights line.
    if (warns)
        expected.prepend(kLengthLine);
    QCOMPARE(m_fixture->lines, expected);
}

void TestConsoleCheck::blanksWarnOnlyForFreshInstallation()
{
    const QString root = Folder(QStringLiteral("render farm"));
    QVERIFY(QDir().mkpath(root));

    QVERIFY(Check(root, false));
    QCOMPARE(m_fixture->lines, (QStringList{kBlanksLine, kAccessRightsLine}));

    m_fixture->lines.clear();
    QVERIFY(WriteTestFile(root + QLatin1String("/bin/win/wzClient.exe"), "client"));
    // With an installation in place, the update logs nothing, so the blank in the path no longer
    // warns.
    QVERIFY(Check(root, true));
    QCOMPARE(m_fixture->lines, QStringList());
}

void TestConsoleCheck::updateOfInstallationPasses()
{
    const QString root = Folder(QStringLiteral("farm"));
    QVERIFY(WriteTestFile(root + QLatin1String("/bin/win/wzClient.exe"), "client"));

    QVERIFY(Check(root, true));
    QCOMPARE(m_fixture->lines, QStringList());
    // The check leaves an existing installation untouched.
    QVERIFY(QFile::exists(root + QLatin1String("/bin/win/wzClient.exe")));
}

void TestConsoleCheck::freshInstallationIntoEmptyFolder()
{
    const QString root = Folder(QStringLiteral("farm"));
    QVERIFY(QDir().mkpath(root));

    QVERIFY(Check(root, false));
    QCOMPARE(m_fixture->lines, QStringList{kAccessRightsLine});
    // An empty folder logs no not-empty line and is kept.
    QVERIFY(QDir(root).exists());
}

void TestConsoleCheck::freshInstallationEmptiesFolder_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    // A folder that holds only an empty sub-folder still counts as not empty.
    QTest::newRow("one empty sub-folder") << QStringList{QStringLiteral("empty")} << QStringList();
    QTest::newRow("files and nested folders")
        << QStringList{QStringLiteral("empty")}
        << QStringList{QStringLiteral("sub/deeper/a.cfg"), QStringLiteral("b.txt")};
}

void TestConsoleCheck::freshInstallationEmptiesFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);

    const QString root = Folder(QStringLiteral("farm"));
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + folder));
    for (const QString &file : files)
        QVERIFY(WriteTestFile(root + QLatin1Char('/') + file, "content"));

    QVERIFY(Check(root, false));
    QCOMPARE(m_fixture->lines, (QStringList{kAccessRightsLine, NotEmptyLine(WindowsFolder(root))}));
    QVERIFY(QDir(root).exists());
    // Only the contents go, hidden entries included; the root folder itself remains.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A simulation changes no installed file, so it must not empty the root either.
void TestConsoleCheck::simulatedFreshInstallationKeepsFolder()
{
    const QString root = Folder(QStringLiteral("farm"));
    QVERIFY(WriteTestFile(root + QLatin1String("/sub/cfg_global/globalconfig.ini"), "customer settings"));
    // The same lines are logged as in a real run.
    m_fixture->engine->simulate = true;

    QVERIFY(Check(root, false));
    QCOMPARE(m_fixture->lines, (QStringList{kAccessRightsLine, NotEmptyLine(WindowsFolder(root))}));
    QCOMPARE(ReadTestFile(root + QLatin1String("/sub/cfg_global/globalconfig.ini")), QByteArray("customer settings"));
}

// Runs with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestConsoleCheck)
#include "tst_consolecheck.moc"
