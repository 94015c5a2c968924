/*
 * Checks the HTML summary that an update run builds, both as the engine's summaryHtml and as the
 * UpdateInfo_<day> file it writes. Expected documents are put together from the fixed section
 * texts below, with the head filled in by Document. SummaryFixture sets the version range that
 * every expected head names. RunTime reads the stamp back from the summary and accepts it only if
 * it is the text of a second between the test's start and now, so the comparisons do not depend on
 * exact timing. Further cases cover how plug-in paths collapse into items, how one day's files are
 * numbered, and when the installed version is left out of the file or the log.
 */
#include "engine/wzsetupconsole.h"

#include "foundation/crc32.h"
#include "foundation/timevalue.h"
#include "support/capturedstdout.h"
#include "support/enginefixture.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Section introductions the engine writes word for word. The expected documents are built from
// them, so each test only has to vary the list items.
const QString kRemovedIntro = QStringLiteral(
    "<hr>\n<h2>IMPORTANT ------ Files removed ------ IMPORTANT</h2>\n<hr>\nThe following files have been removed "
    "because they do not exist inside the Vantreo installation.<br>\nThey might be have been deprecated or they are "
    "custom files that your company created.<br>\nThe files have been copied into a subfolder 'deprecated'.<br>\n"
    "Please check the files and copy required files back.<br>\n");
const QString kPluginsIntro = QStringLiteral(
    "<hr>\n<h2>wzSubmission plugins updated</h2>\n<hr>\nSome submission plugins have been updated.<br>\n If you use "
    "one of the following applications, then please execute<br>\nwzWorkstationInstaller on the artists "
    "workstations and check 'Submission Plugins' only.<br><br>\n\nOR you can send a command job via "
    "wzControl/Clients/CommandJob  in case the wzClient is running on artists workstations.<br><br>\n\nThese "
    "wzSubmission plugins have been updated:<br>\n");
const QString kNotUpdatedIntro = QStringLiteral(
    "<hr>\n<h2>Files NOT updated</h2>\n<hr>\nThe following files have *NOT* been updated because they have been "
    "customized by your company.\nThe new version of each file was copied into a subfolder 'wz_original'.\n\n");

// One item of removed files, set as removedHtml before a run. The backslash after render_apps is
// part of the item text that the run adds for a removed file.
const QString kEarlierItem = QStringLiteral("    <li> render_apps\\_config/earlier.ini</li>\n");
// Given to the engine as updatedSubmitPlugins. The first two lie in the same folder, maya, and
// give one item. The third lies directly in _submitplugins and gives an item named by its file,
// with the wzSubmit_ prefix dropped. kPluginItems shows both.
const QStringList kPlugins{QStringLiteral("render_apps/_submitplugins/maya/wzSubmit_Maya2025.py"),
                           QStringLiteral("render_apps/_submitplugins/maya/tools.py"),
                           QStringLiteral("render_apps/_submitplugins/wzSubmit_Nuke.py")};
// The items expected from kPlugins, in the order their folders first appear. Note the three spaces
// between the folder path and the name.
const QString kPluginItems = QStringLiteral("    <li> render_apps/_submitplugins/   maya </li>\n"
                                            "    <li> render_apps/_submitplugins/   Nuke.py </li>\n");

// The documents a run writes: %1 is the run time, %2 the installed version.
const QString kHead = QStringLiteral(
    "<!DOCTYPE html>\n<html>\n<body>\n<br>\n######################### %1 #########################\n\n"
    "<table border=\"0\">\n<tr><td>Installed WZ version was:</td><td> %2</td></tr>\n"
    "<tr><td>Applied update: </td><td> 9.0(+ all higher versions) to 9.2.1</td></tr>\n</table><br><br>\n\n");
// Closing tags shared by every expected document.
const QString kEnd = QStringLiteral("</body>\n</html>\n");

// Expected document of updateWithEverySection: removed files, then updated plug-ins, then files
// not updated, each list closed by two breaks. The customised file's item uses its Windows path
// and has a space before its newline.
const QString kEverySectionDocument =
    kHead + kRemovedIntro + QStringLiteral("<ul style=\"list-style-type:square\">\n")
    + QStringLiteral("    <li> render_apps\\_config/earlier.ini</li>\n</ul><br><br>\n\n") + kPluginsIntro
    + QStringLiteral("<ul style=\"list-style-type:square\">\n"
                     "    <li> render_apps/_submitplugins/   maya </li>\n"
                     "    <li> render_apps/_submitplugins/   Nuke.py </li>\n</ul><br><br>\n\n")
    + kNotUpdatedIntro
    + QStringLiteral("<ul style=\"list-style-type:square\">\n"
                     "    <li> Not updated: sub\\cfg_global\\globalconfig.ini </li> \n</ul><br><br>\n\n")
    + kEnd;

// %3 is the plug-in section's items.
const QString kPluginsDocument =
    kHead + kPluginsIntro + QStringLiteral("<ul style=\"list-style-type:square\">\n%3</ul><br><br>\n\n") + kEnd;

// Placeholders are replaced in the order %1, %2, %3 with plain text replacement rather than
// QString::arg. A value left at its default removes its placeholder, so a head with no installed
// version keeps only the space before it.
QString Document(const QString &document, const QString &time, const QString &installed = QString(),
                 const QString &items = QString())
{
    // QString::replace works in place, so the const template is copied first.
    return QString(document)
        .replace(QLatin1String("%1"), time)
        .replace(QLatin1String("%2"), installed)
        .replace(QLatin1String("%3"), items);
}

// Date text of CTimeValue(true), the same value RunTime uses as the present. Summary file names
// are built from it.
QString Today()
{
    return DateText(CTimeValue(true));
}

// The bytes expected on disk. toLatin1 turns each character outside Latin-1 into '?', and every
// line break becomes CRLF.
QByteArray FileBytes(const QString &html)
{
    return html.toLatin1().replace("\n", "\r\n");
}

// Engine fixture whose runs produce a summary head matching kHead.
class SummaryFixture : public EngineFixture
{
public:
    explicit SummaryFixture(const QString &rootName = QStringLiteral("root"))
        : EngineFixture(rootName)
    {
        // These two values fill the "Applied update" row of kHead. Changing either one breaks
        // every expected document.
        engine->thisVersionFrom = QStringLiteral("9.0(+ all higher versions)");
        engine->thisVersion = QStringLiteral("9.2.1");
    }

    QString SummaryFile(const QString &suffix) const
    {
        // The path in Windows form, as engine->summaryFile is compared with it. Example: suffix
        // "_2.htm" gives <root>UpdateInfo_<day>_2.htm.
        return WindowsPath(root()) + QLatin1String("UpdateInfo_") + Today() + suffix;
    }
    // Only plain files at the root's top level that match UpdateInfo_*. The tests count the
    // summaries written with it.
    QStringList SummaryFiles() const { return QDir(root()).entryList({QStringLiteral("UpdateInfo_*")}, QDir::Files); }

    // A customisable file that the customer changed since the last run.
    void AddCustomisedFile(const QString &path, const QString &referencePath)
    {
        // The package content ends in CRLF, and its checksum goes into the copy entry. The
        // installed file and the reference copy under wz_original both differ from it and from
        // each other, and the expected document lists the file as not updated.
        const QByteArray package("package version\r\n");
        QVERIFY(WriteTestFile(packageFiles() + path, package));
        QVERIFY(WriteTestFile(root() + path, "changed by the customer\r\n"));
        QVERIFY(WriteTestFile(root() + referencePath, "previous package version\r\n"));
        // The entry holds the checksum as a signed 32-bit value. The cast keeps the bits of the
        // unsigned CRC, so a CRC above 0x7FFFFFFF is stored as a negative number.
        AppendCopyEntry(*engine, WindowsPath(path), false,
                        static_cast<std::int32_t>(Crc32(package.constData(), std::uint64_t(package.size()))));
    }

    // The time in the summary's head, when it is one that the run may have taken.
    QString RunTime(qint64 startedAt) const
    {
        // Static, so the pattern is compiled once. It captures the text between the two runs of 25
        // '#' in the summary head.
        static const QRegularExpression stamp(QStringLiteral("######################### (.*) #########################"));
        const QString found = stamp.match(engine->summaryHtml).captured(1);
        // Tries each second from the test's start up to now. Example: started at 1000 and now 1002
        // checks 1000, 1001 and 1002, and returns the captured text only if it equals DateTimeText
        // of one of them.
        for (qint64 second = startedAt; second <= CTimeValue(true).seconds; ++second) {
            CTimeValue time;
            time.seconds = second;
            if (DateTimeText(time) == found)
                return found;
        }
        // A text that matches no expected document, so the following comparison fails and prints
        // what was found instead.
        return QStringLiteral("<no run time in the summary>");
    }
};

} // namespace

class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void freshInstallationIsLoggedNotWritten();
    void updateWithEverySection();
    void simulatedReinstall();
    void pluginItems_data();
    void pluginItems();
    void numberedFilesOfOneDay();
    void rootNameHoldingTheEnding();
    void installedVersionByWhoMayRead_data();
    void installedVersionByWhoMayRead();
};

// A notice without tags; no file for a fresh installation.
void TestSummary::freshInstallationIsLoggedNotWritten()
{
    SummaryFixture fixture;
    // Sends the engine's log to stdout, where CapturedStdout collects it.
    fixture.engine->logToStdout = true;
    // Taken before Run, so the run's own time falls within the seconds that RunTime tries.
    const qint64 startedAt = CTimeValue(true).seconds;

    bool done = false;
    const QByteArray output = CapturedStdout([&] { done = fixture.Run(); });
    QVERIFY2(done, qPrintable(fixture.engine->errorText));

    const QString time = fixture.RunTime(startedAt);
    // isUpdate is left unset: the summary holds only the head, and no installed version follows
    // "was:".
    QCOMPARE(fixture.engine->summaryHtml, Document(kHead + kEnd, time));
    // The logged notice is the summary with its tags removed. The two table cells run together,
    // and the empty installed version leaves "was: " with its trailing space.
    const QByteArray logged = "\n\n\n\n######################### " + time.toLatin1()
                              + " #########################\n\n\nInstalled WZ version was: \nApplied update:  9.0(+ "
                                "all higher versions) to 9.2.1\n\n\n\n\n\nInstallation Done.\n";
    QVERIFY2(output.endsWith(logged), output.constData());
    // A fresh installation gets no summary file: summaryFile stays empty and no UpdateInfo_* file
    // exists.
    QVERIFY(fixture.engine->summaryFile.isEmpty());
    QCOMPARE(fixture.SummaryFiles(), QStringList());
}

void TestSummary::updateWithEverySection()
{
    SummaryFixture fixture;
    fixture.engine->isUpdate = true;
    // The version holds a character outside Latin-1. The summaryHtml keeps it, and the written
    // file shows '?' in its place, as checked below.
    fixture.engine->installedVersion = QStringLiteral("9.1.0-\u03b2");  // beta: no Latin-1 character
    fixture.engine->removedHtml = kEarlierItem;
    fixture.engine->updatedSubmitPlugins = kPlugins;
    fixture.AddCustomisedFile(QStringLiteral("sub/cfg_global/globalconfig.ini"),
                              QStringLiteral("sub/cfg_global/wz_original/globalconfig.ini"));
    const qint64 startedAt = CTimeValue(true).seconds;

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    const QString expected =
        Document(kEverySectionDocument, fixture.RunTime(startedAt), QStringLiteral("9.1.0-\u03b2"));
    QCOMPARE(fixture.engine->summaryHtml, expected);
    QCOMPARE(fixture.engine->summaryFile, fixture.SummaryFile(QStringLiteral(".htm")));
    const QByteArray written =
        ReadTestFile(fixture.root() + QLatin1String("UpdateInfo_") + Today() + QStringLiteral(".htm"));
    // The file holds the same document as summaryHtml, in Latin-1 with CRLF line ends.
    QCOMPARE(written, FileBytes(expected));
    QVERIFY(written.contains("<td> 9.1.0-?</td>"));
    // The log holds the whole summary as one line with every tag removed. The pattern deletes each
    // run from '<' to the next '>'.
    QVERIFY(fixture.lines.contains(QString(expected).remove(QRegularExpression(QStringLiteral("<[^>]*>")))));
}

// Only the plug-in section remains of what the run would report.
void TestSummary::simulatedReinstall()
{
    SummaryFixture fixture;
    // A simulated reinstall still writes its summary file, as the comparisons below expect.
    fixture.engine->simulate = true;
    fixture.engine->reinstall = true;
    fixture.engine->isUpdate = true;
    fixture.engine->removedHtml = kEarlierItem;
    fixture.engine->updatedSubmitPlugins = kPlugins;
    // A file in the root that no copy entry names. The run adds it to removedHtml, yet the summary
    // below does not show the removed section.
    QVERIFY(WriteTestFile(fixture.root() + QLatin1String("render_apps/_config/old.ini"), "old"));
    const qint64 startedAt = CTimeValue(true).seconds;

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    // The new item follows the earlier one, and its path takes a backslash after render_apps.
    QCOMPARE(fixture.engine->removedHtml, kEarlierItem + QLatin1String("    <li> render_apps\\_config/old.ini</li>\n"));
    // No installed version was set, so %2 is left empty.
    const QString expected = Document(kPluginsDocument, fixture.RunTime(startedAt), QString(), kPluginItems);
    QCOMPARE(fixture.engine->summaryHtml, expected);
    QCOMPARE(fixture.engine->summaryFile, fixture.SummaryFile(QStringLiteral(".htm")));
    QCOMPARE(ReadTestFile(fixture.root() + QLatin1String("UpdateInfo_") + Today() + QStringLiteral(".htm")),
             FileBytes(expected));
}

void TestSummary::pluginItems_data()
{
    QTest::addColumn<QStringList>("plugins");
    // Each row lists plug-in paths and the items expected from them.
    QTest::addColumn<QString>("items");  // empty: no plug-in section

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one folder, two files") << QStringList(kPlugins.mid(0, 2))
                                           << "    <li> render_apps/_submitplugins/   maya </li>\n";
    QTest::newRow("file directly in the folder") << QStringList(kPlugins.mid(2))
                                                 << "    <li> render_apps/_submitplugins/   Nuke.py </li>\n";
    // Files below a plug-in's folder are listed under that folder only, however deep they lie.
    QTest::newRow("deeper files named by their folder")
        << QStringList{QStringLiteral("a/_submitplugins/houdini/sub/wzSubmit_H.py"),
                       QStringLiteral("a/_submitplugins/houdini/other.py")}
        << "    <li> a/_submitplugins/   houdini </li>\n";
    // Folders keep the order in which they first appear: b comes before a, and the second file of
    // b adds no item.
    QTest::newRow("first appearance keeps its place")
        << QStringList{QStringLiteral("x/_submitplugins/b/1.py"), QStringLiteral("x/_submitplugins/a/1.py"),
                       QStringLiteral("x/_submitplugins/b/2.py")}
        << "    <li> x/_submitplugins/   b </li>\n    <li> x/_submitplugins/   a </li>\n";
    // _SubmitPlugins does not match _submitplugins in this case. The path is treated like one
    // outside that folder: kept whole, with only its wzSubmit_ prefix dropped.
    QTest::newRow("folder name compared with case")
        << QStringList{QStringLiteral("render_apps/_SubmitPlugins/maya/wzSubmit_Maya.py")}
        << "    <li> render_apps/_SubmitPlugins/maya/Maya.py </li>\n";
    // A path with no _submitplugins folder keeps its folders, without the wzSubmit_ prefix.
    // Repeating it gives one item.
    QTest::newRow("elsewhere") << QStringList{QStringLiteral("other/wzSubmit_X.py"),
                                              QStringLiteral("other/wzSubmit_X.py")}
                               << "    <li> other/X.py </li>\n";
}

void TestSummary::pluginItems()
{
    QFETCH(QStringList, plugins);
    QFETCH(QString, items);

    SummaryFixture fixture;
    fixture.engine->simulate = true;
    fixture.engine->updatedSubmitPlugins = plugins;
    const qint64 startedAt = CTimeValue(true).seconds;

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    // With no items there is no plug-in section at all, only the head and the end.
    const QString document = items.isEmpty() ? kHead + kEnd : kPluginsDocument;
    QCOMPARE(fixture.engine->summaryHtml, Document(document, fixture.RunTime(startedAt), QString(), items));
}

// From the tenth summary of a day on, the ninth file is appended to.
void TestSummary::numberedFilesOfOneDay()
{
    SummaryFixture fixture;
    // simulate and isUpdate together still write a summary file on each run.
    fixture.engine->simulate = true;
    fixture.engine->isUpdate = true;
    const QString day = Today();

    QStringList files;
    QByteArray lastTwo;
    for (int run = 1; run <= 10; ++run) {
        QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));
        files << fixture.engine->summaryFile;
        // The ninth and tenth runs both go into _9.htm, so the file is expected to hold both
        // documents one after the other, in their file form.
        if (run >= 9)
            lastTwo += FileBytes(fixture.engine->summaryHtml);
    }
    // Skipped if midnight fell during the runs, because the names would then hold two dates.
    if (Today() != day)
        QSKIP("the day changed during the runs");

    // First file without a number, then _2 to _9, then _9 again for the tenth run: ten names, but
    // nine files.
    QStringList expected{fixture.SummaryFile(QStringLiteral(".htm"))};
    for (int number = 2; number <= 9; ++number)
        expected << fixture.SummaryFile(QStringLiteral("_%1.htm").arg(number));
    expected << fixture.SummaryFile(QStringLiteral("_9.htm"));
    QCOMPARE(files, expected);
    QCOMPARE(fixture.SummaryFiles().size(), 9);
    QCOMPARE(ReadTestFile(fixture.root() + QLatin1String("UpdateInfo_") + day + QStringLiteral("_9.htm")), lastTwo);
}

// The number goes into the file name only, never into the root's own name.
void TestSummary::rootNameHoldingTheEnding()
{
    // The root's own name ends in .htm. The second run must add _2 before the .htm of the summary
    // file's name and leave the root folder's name unchanged.
    SummaryFixture fixture(QStringLiteral("farm.htm"));
    fixture.engine->simulate = true;
    fixture.engine->isUpdate = true;
    const QString day = Today();

    QVERIFY(fixture.Run());
    QVERIFY(fixture.Run());
    if (Today() != day)
        QSKIP("the day changed during the runs");

    QCOMPARE(fixture.engine->summaryFile, fixture.SummaryFile(QStringLiteral("_2.htm")));
    QCOMPARE(fixture.SummaryFiles().size(), 2);
}

// The installed version goes only where no more accounts may read it than
// may read its file: a new summary has the host's rights for new files, the
// ninth one added to the rights of the file it read.
void TestSummary::installedVersionByWhoMayRead_data()
{
    // Which accounts besides the owner may read the file the installed version was read from.
    QTest::addColumn<int>("versionReaders");
    // Umask in effect while the run creates a new summary: 022 lets group and others read it, 027
    // the group only.
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("addedToNinth");  // the day's ninth summary, which only its owner may read
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<bool>("inLog");

    // Traced: with a source only the group may read and umask 022, the new file is readable by
    // others as well, so the version is kept out of the file. The log shows the version only when
    // every account may read its source.
    const int everyone = QFile::ReadGroup | QFile::ReadOther;
    QTest::newRow("every account") << everyone << 022 << false << true << true;
    QTest::newRow("group, umask 027") << int(QFile::ReadGroup) << 027 << false << true << false;
    QTest::newRow("group, umask 022") << int(QFile::ReadGroup) << 022 << false << false << false;
    QTest::newRow("owner only, ninth summary of the owner") << 0 << 022 << true << true << false;
    QTest::newRow("group, ninth summary of the owner") << int(QFile::ReadGroup) << 022 << true << true << false;
}

void TestSummary::installedVersionByWhoMayRead()
{
    QFETCH(int, versionReaders);
    QFETCH(int, umask);
    QFETCH(bool, addedToNinth);
    QFETCH(bool, inFile);
    QFETCH(bool, inLog);
    SummaryFixture fixture;
    fixture.engine->isUpdate = true;
    fixture.engine->installedVersion = QStringLiteral("9.1.0");
    // The source is given as a Windows path relative to the root, together with its readers.
    fixture.engine->installedVersionSource = {QStringLiteral("sub\\version.info"), FileReaders(versionReaders)};
    QString suffix = QStringLiteral(".htm");
    if (addedToNinth) {
        // The day's files from the unnumbered one up to _9 already exist, so this run appends to
        // _9.
        for (const char *earlier : {"", "_2", "_3", "_4", "_5", "_6", "_7", "_8", "_9"})
            QVERIFY(WriteTestFile(fixture.root() + QLatin1String("UpdateInfo_") + Today() + QLatin1String(earlier)
                                      + QLatin1String(".htm"),
                                  "earlier\r\n"));
        suffix = QStringLiteral("_9.htm");
        // Only the owner may read the ninth file, so no account that may read the source is
        // excluded from it, and the version goes in.
        QVERIFY(QFile::setPermissions(fixture.root() + QLatin1String("UpdateInfo_") + Today() + suffix,
                                      QFile::ReadOwner | QFile::WriteOwner));
    }
    const QString day = Today();

    // The umask applies only to the run. It is restored before any QVERIFY, because a failing
    // QVERIFY returns at once and would otherwise leave it changed for later tests.
    const mode_t previous = ::umask(mode_t(umask));
    const bool done = fixture.Run();
    ::umask(previous);

    QVERIFY2(done, qPrintable(fixture.engine->errorText));
    // A run across midnight writes under another date, so the file read below would not be the one
    // the run wrote.
    if (Today() != day)
        QSKIP("the day changed during the run, which then wrote another day's summary");
    const QByteArray written = ReadTestFile(fixture.root() + QLatin1String("UpdateInfo_") + day + suffix);
    // Looks only for the version's table cell, so other text in the file cannot match it.
    QCOMPARE(written.contains("version was:</td><td> 9.1.0</td>"), inFile);
    QCOMPARE(fixture.lines.join(QLatin1Char('\n')).contains(QLatin1String("Installed WZ version was: 9.1.0")), inLog);
    const QString leftOut = QStringLiteral("does not show the installed version");
    // Each place the version was left out logs one line with this phrase. Example: "group, umask
    // 022" leaves it out of both, so two lines.
    QCOMPARE(fixture.lines.filter(leftOut).size(), int(!inFile) + int(!inLog));
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
