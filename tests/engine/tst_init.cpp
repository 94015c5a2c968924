// Init finds the package beside the running program (or three levels higher),
// and the running program is always this test. So every case places this
// program into a package folder built for it and runs it there as a child
// process with WZ_INIT_PROBE set; the child calls Init and prints the engine's
// state as JSON, which the case then checks.

#include "engine/wzsetupconsole.h"
#include "foundation/crc32.h"
#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Tests the engine's Init step by running this same program as a probe inside package folders
// built on disk, with a fresh folder for each case row. A case writes a description and packaged
// files, hard-links the program into the folder with PlaceProgram, and RunInit starts it with the
// probe variable set and reads back the JSON that RunInitProbe prints. Each packaged file holds
// its own relative path as content, so CrcOf gives the checksum a description must list for it.
// Most checks are data-driven, pairing each _data slot with its checking slot. initTestCase must
// run first, because it sets up the base folder and the program copy that every case links from.
const char kProbeVariable[] = "WZ_INIT_PROBE";
// Carries a root into the probe's engine before Init runs; when it is unset, qEnvironmentVariable
// gives an empty string, so the engine's root starts empty.
const char kProbeRootVariable[] = "WZ_INIT_PROBE_ROOT";

// One table entry as the cases compare it: folder flag;path;crc32.
QString Entry(bool isFolder, const QString &path, qint32 crc32 = 0)
{
    // The flag is written as 1 or 0 and the checksum in signed decimal, so Entry(false,
    // "bin\\a.exe", 0x1234) gives "0;bin\\a.exe;4660". Both sides of each comparison are built
    // this way, so an entry read without a checksum and one whose checksum was dropped both show
    // 0.
    return QStringLiteral("%1;%2;%3").arg(isFolder ? 1 : 0).arg(path).arg(crc32);
}

// Reads only the first count entries, in table order; a count of 0 gives an empty array.
QJsonArray EntryTexts(const wzPackageEntry *entries, int count)
{
    QJsonArray texts;
    for (int i = 0; i < count; ++i)
        texts.append(Entry(entries[i].isFolder, entries[i].path, entries[i].crc32));
    return texts;
}

// The child's side: Init on an engine whose package state is stale on purpose,
// so that the reset shows.
int RunInitProbe(const char *executablePath)
{
    // Each field gets a value Init would not pick by itself: "stale", true, or a one-item list. A
    // field that Init does not write still shows that value in the JSON, and the allReset rows in
    // descriptionKeys compare every one of them.
    auto engine = std::make_unique<wzSetupConsole>();
    engine->root = qEnvironmentVariable(kProbeRootVariable);
    engine->errorText = engine->notUpdatedHtml = QStringLiteral("stale");
    engine->isUpdate = engine->isMac = engine->clearAllLogs = true;
    engine->restartClients = engine->restartServer = engine->reinstall = true;
    engine->thisVersion = engine->thisVersionFrom = QStringLiteral("stale");
    engine->updatedSubmitPlugins = QStringList{QStringLiteral("stale")};

    // argv[0] is the full path that RunInit started, so Init searches from the case folder and not
    // from the build folder.
    const bool result = engine->Init(executablePath);
    // Every field the cases read goes into one object; the copy and delete tables pass through
    // EntryTexts so they compare as Entry strings.
    const QJsonObject state{
        {QStringLiteral("result"), result},
        {QStringLiteral("errorText"), engine->errorText},
        {QStringLiteral("notUpdatedHtml"), engine->notUpdatedHtml},
        {QStringLiteral("packageFolder"), engine->packageFolder},
        {QStringLiteral("root"), engine->root},
        {QStringLiteral("installedVersion"), engine->installedVersion},
        {QStringLiteral("isUpdate"), engine->isUpdate},
        {QStringLiteral("isMac"), engine->isMac},
        {QStringLiteral("clearAllLogs"), engine->clearAllLogs},
        {QStringLiteral("restartClients"), engine->restartClients},
        {QStringLiteral("restartServer"), engine->restartServer},
        {QStringLiteral("reinstall"), engine->reinstall},
        {QStringLiteral("thisVersion"), engine->thisVersion},
        {QStringLiteral("thisVersionFrom"), engine->thisVersionFrom},
        {QStringLiteral("envPlugins"), QJsonArray::fromStringList(engine->envPlugins)},
        {QStringLiteral("updatedSubmitPlugins"), QJsonArray::fromStringList(engine->updatedSubmitPlugins)},
        {QStringLiteral("copy"), EntryTexts(engine->copyEntries, engine->copyCount)},
        {QStringLiteral("delete"), EntryTexts(engine->deleteEntries, engine->deleteCount)},
    };
    // Compact JSON with no newline is all the probe writes to standard output, so RunInit can
    // parse the whole stream as one document.
    const QByteArray json = QJsonDocument(state).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    // The exit code stays 0 even when Init fails, which then shows as result false in the JSON;
    // only a crash or a non-zero exit makes RunInit return an empty object.
    return 0;
}

// Packaged files hold their own path, so each has a checksum of its own.
qint32 CrcOf(const QString &path)
{
    // Hashes the UTF-8 bytes of the path, the same bytes WritePackage and restartAndPlugins write
    // as file content. The cast keeps a checksum with the top bit set as a negative qint32, the
    // form the probe's tables report.
    const QByteArray content = path.toUtf8();
    return static_cast<qint32>(Crc32(content.constData(), static_cast<std::uint64_t>(content.size())));
}

QString CrcTextOf(const QString &path)
{
    // Goes back to the raw 32-bit value for PackageBuilder::CrcText, whose text a Copy line
    // carries after the path.
    return PackageBuilder::CrcText(static_cast<std::uint32_t>(CrcOf(path)));
}

QStringList StringsOf(const QJsonValue &value)
{
    // A value that is no array gives an empty list, so a key missing from a failed probe compares
    // as an empty list.
    QStringList strings;
    for (const QJsonValue &item : value.toArray())
        strings << item.toString();
    return strings;
}

// A file name of that many bytes, ending as given.
QString NameOfBytes(int bytes, const char *ending = ".exe")
{
    // Counts QChar units, which equal bytes here because every character is ASCII:
    // NameOfBytes(237) is 233 'n' characters followed by ".exe". bytes must be at least the length
    // of the ending.
    const QString end = QLatin1String(ending);
    return QString(bytes - end.size(), QLatin1Char('n')) + end;
}

bool IsRoot()
{
    // Checks for effective user id 0; unreadableFiles uses it to decide whether clearing
    // permissions alone can make a file unreadable to the child.
    return ::geteuid() == 0;
}

} // namespace

// Holds the cases and the shared folders. Each case row gets a fresh numbered folder under m_dir,
// so no row sees another row's files.
class TestInit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Each _data slot fills the rows that QtTest runs through the slot of the same name without
    // the suffix.
    void descriptionKeys_data();
    void descriptionKeys();
    void packageEntries_data();
    void packageEntries();
    void packageErrors_data();
    void packageErrors();
    void damagedDescription_data();
    void damagedDescription();
    void packagedLinks_data();
    void packagedLinks();
    void refusesPathsOutsideTheRoot_data();
    void refusesPathsOutsideTheRoot();
    void tableLimit_data();
    void tableLimit();
    void restartAndPlugins_data();
    void restartAndPlugins();

    // Each case here builds one special layout, and all but the last two need no rows.
    void packageFolderBesideProgram();
    void packageFolderThreeLevelsUp();
    void missingDescription();
    void unreadableFiles_data();
    void unreadableFiles();
    void wzRootFallBack_data();
    void wzRootFallBack();

private:
    // Holds only the program copy. QTemporaryDir removes it, and every case folder under m_dir,
    // when the test object is destroyed.
    QTemporaryDir m_programDir;
    QString m_program;  // one copy of this test program, linked into each package folder
    QTemporaryDir m_dir;
    QString m_base;  // m_dir as the running program sees it, links resolved
    // Numbers the case folders and is never reset, so every NewFolder call in any slot or row gets
    // a new name.
    int m_caseCount = 0;

    QString NewFolder();
    QString PlaceProgram(const QString &folder);
    QJsonObject RunInit(const QString &program, const QProcessEnvironment &environment = QProcessEnvironment(),
                        bool unprivileged = false);
    QJsonObject RunPackage(const QStringList &lines, const QStringList &files);
    void WritePackage(const QString &folder, const QStringList &lines, const QStringList &files);
};

void TestInit::initTestCase()
{
    // If a temporary folder cannot be created, the run stops here, before any case uses m_base or
    // m_program.
    QVERIFY(m_programDir.isValid());
    QVERIFY(m_dir.isValid());
    // Resolving links makes the folder paths the cases expect match the paths the child works out
    // from its own location.
    m_base = QDir(m_dir.path()).canonicalPath();
    m_program = m_programDir.path() + QLatin1String("/tst_init");
    // The running binary is copied once. Both temporary folders come from the same default temp
    // location, so hard links from this copy into the case folders normally stay on one file
    // system.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), m_program));
}

QString TestInit::NewFolder()
{
    // The pre-increment makes the first folder case1, the next case2, and so on under m_base.
    const QString folder = QStringLiteral("%1/case%2").arg(m_base).arg(++m_caseCount);
    QDir().mkpath(folder);
    return folder;
}

// The child finds its package through its own path, which a hard link keeps
// (a symbolic link would resolve to the original); a copy is the fall-back.
QString TestInit::PlaceProgram(const QString &folder)
{
    // The folder is created here because some cases place the program below the package, in
    // folder/bin/win64/setup or folder/a/b/c.
    QDir().mkpath(folder);
    const QString program = folder + QLatin1String("/tst_init");
    // link fails when the name already exists or would cross file systems; the copy still puts the
    // program at the same path.
    if (::link(QFile::encodeName(m_program).constData(), QFile::encodeName(program).constData()) != 0)
        QFile::copy(m_program, program);
    return program;
}

QJsonObject TestInit::RunInit(const QString &program, const QProcessEnvironment &environment, bool unprivileged)
{
    // Starts from this process's environment but drops WZ_ROOT, so a value set on the machine
    // running the tests cannot change what Init finds; only wzRootFallBack sets it again.
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    childEnvironment.remove(QStringLiteral("WZ_ROOT"));
    // Case variables are laid over the inherited ones; a default-constructed environment has no
    // keys and adds nothing.
    for (const QString &name : environment.keys())
        childEnvironment.insert(name, environment.value(name));
    // Set last so that no case environment can clear it. Without it the child would run the test
    // cases instead of the probe.
    childEnvironment.insert(QLatin1String(kProbeVariable), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    // setpriv changes the real and effective user and group ids and drops supplementary groups, so
    // file permissions apply to the child. The program path is still passed in full, so the
    // child's argv[0] stays the linked path.
    if (unprivileged) {
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), QStringLiteral("--"), program});
    } else {
        child.start(program, QStringList());
    }
    // Waits two minutes at most. A timeout, a crash or a non-zero exit all return an empty object,
    // and the case's checks then fail on it.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning().noquote() << "Init probe failed:" << child.errorString() << child.readAllStandardError();
        return QJsonObject();
    }
    // Standard error is read on its own channel, so warnings the probe prints there cannot spoil
    // the JSON.
    const QJsonDocument state = QJsonDocument::fromJson(child.readAllStandardOutput());
    // Output that is not an object, such as no output at all, also ends up as an empty object,
    // because object() returns one for anything else.
    if (!state.isObject())
        qWarning().noquote() << "Init probe gave no state:" << child.readAllStandardError();
    return state.object();
}

void TestInit::WritePackage(const QString &folder, const QStringList &lines, const QStringList &files)
{
    // The lines are added in row order, and order matters: several rows check that the last line
    // or the first failure decides.
    PackageBuilder package(folder);
    for (const QString &line : lines)
        package.AddRawLine(line);
    QVERIFY(package.Write());
    // Each packaged file goes under files/ with its own relative path as content, matching CrcOf.
    for (const QString &file : files)
        QVERIFY(WriteTestFile(folder + QLatin1String("/files/") + file, file.toUtf8()));
}

QJsonObject TestInit::RunPackage(const QStringList &lines, const QStringList &files)
{
    // The program is placed last, beside the wzs.dat that WritePackage wrote, so Init finds the
    // package in its own folder.
    const QString folder = NewFolder();
    WritePackage(folder, lines, files);
    return RunInit(PlaceProgram(folder));
}

void TestInit::descriptionKeys_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariantMap>("expected");

    // Every field Init resets, at the value it must take when the description says nothing about
    // it. A row that uses this map shows that each stale value set in RunInitProbe was replaced.
    const QVariantMap allReset{{QStringLiteral("result"), true},
                               {QStringLiteral("errorText"), QStringLiteral("")},
                               {QStringLiteral("notUpdatedHtml"), QStringLiteral("")},
                               {QStringLiteral("isUpdate"), false},
                               {QStringLiteral("isMac"), false},
                               {QStringLiteral("clearAllLogs"), false},
                               {QStringLiteral("restartClients"), false},
                               {QStringLiteral("restartServer"), false},
                               {QStringLiteral("reinstall"), false},
                               {QStringLiteral("thisVersion"), QStringLiteral("")},
                               {QStringLiteral("thisVersionFrom"), QStringLiteral("")},
                               {QStringLiteral("envPlugins"), QStringList()},
                               {QStringLiteral("copy"), QStringList()},
                               {QStringLiteral("delete"), QStringList()},
                               {QStringLiteral("updatedSubmitPlugins"), QStringList()}};
    // Blank and whitespace-only lines around one key line are skipped. A key line is still needed,
    // as damagedDescription shows for descriptions without one.
    QTest::newRow("a key line and blank lines")
        << QStringList{QStringLiteral(""), QStringLiteral("Update=0"), QStringLiteral("   "), QStringLiteral("\t")}
        << allReset;
    QTest::newRow("Update=0") << QStringList{QStringLiteral("Update=0")}
                              << QVariantMap{{QStringLiteral("isUpdate"), false}};
    QTest::newRow("Update=1") << QStringList{QStringLiteral("Update=1")}
                              << QVariantMap{{QStringLiteral("isUpdate"), true}};
    // Only a value of exactly 0 turns Update off; these rows expect true for "no", an empty value,
    // a bare key and "00".
    QTest::newRow("Update=no") << QStringList{QStringLiteral("Update=no")}
                               << QVariantMap{{QStringLiteral("isUpdate"), true}};
    QTest::newRow("Update=") << QStringList{QStringLiteral("Update=")}
                             << QVariantMap{{QStringLiteral("isUpdate"), true}};
    QTest::newRow("bare Update") << QStringList{QStringLiteral("Update")}
                                 << QVariantMap{{QStringLiteral("isUpdate"), true}};
    QTest::newRow("Update=00") << QStringList{QStringLiteral("Update=00")}
                               << QVariantMap{{QStringLiteral("isUpdate"), true}};
    // UpdateMode=0 sets isUpdate to false, so any key that begins with Update counts as Update.
    QTest::newRow("key prefix counts") << QStringList{QStringLiteral("UpdateMode=0")}
                                       << QVariantMap{{QStringLiteral("isUpdate"), false}};
    // Key matching ignores capitals and the blanks around key and value, so this line reads as
    // Update=0.
    QTest::newRow("key in other capitals")
        << QStringList{QStringLiteral("UPDATE = 0 ")} << QVariantMap{{QStringLiteral("isUpdate"), false}};
    // A later line overwrites an earlier one with the same key: isUpdate ends true after Update=0
    // then Update=1, and isMac ends false after Mac=1 then Mac=0.
    QTest::newRow("last line wins")
        << QStringList{QStringLiteral("Update=0"), QStringLiteral("Update=1"), QStringLiteral("Mac=1"),
                       QStringLiteral("Mac=0")}
        << QVariantMap{{QStringLiteral("isUpdate"), true}, {QStringLiteral("isMac"), false}};
    // Mac and ClearLogFiles follow the Update rule: "yes" and 1 are not 0, so both read true.
    QTest::newRow("Mac and ClearLogFiles")
        << QStringList{QStringLiteral("Mac=yes"), QStringLiteral("ClearLogFiles=1")}
        << QVariantMap{{QStringLiteral("isMac"), true}, {QStringLiteral("clearAllLogs"), true}};
    // thisversion in other capitals still sets thisVersion; with no thisVersionFrom line, that
    // field stays empty.
    QTest::newRow("thisversion") << QStringList{QStringLiteral("thisversion=9.1.23")}
                                 << QVariantMap{{QStringLiteral("thisVersion"), QStringLiteral("9.1.23")},
                                                {QStringLiteral("thisVersionFrom"), QStringLiteral("")}};
    // A trailing + in thisVersionFrom is replaced by the longer text in the expected value, and
    // the order of the two lines does not matter.
    QTest::newRow("thisVersionFrom with +")
        << QStringList{QStringLiteral("thisVersionFrom=9.0+"), QStringLiteral("thisVersion=9.1")}
        << QVariantMap{{QStringLiteral("thisVersionFrom"), QStringLiteral("9.0(+ all higher versions)")},
                       {QStringLiteral("thisVersion"), QStringLiteral("9.1")}};
    // The value is everything after the first =, with later = signs kept; only the blanks at its
    // two ends are trimmed.
    QTest::newRow("value up to the end, blanks trimmed")
        << QStringList{QStringLiteral("  thisVersion =  9.1 = beta  ")}
        << QVariantMap{{QStringLiteral("thisVersion"), QStringLiteral("9.1 = beta")}};
    // Non-ASCII bytes are read as UTF-8 and come back unchanged in the value.
    QTest::newRow("UTF-8") << QStringList{QString::fromUtf8("thisVersion=9.1 \xc3\xa9t\xc3\xa9")}
                           << QVariantMap{{QStringLiteral("thisVersion"), QString::fromUtf8("9.1 \xc3\xa9t\xc3\xa9")}};
    // The CR left by CR LF line ends is dropped, so 9.1 and 0 compare exactly.
    QTest::newRow("CR LF line ends") << QStringList{QStringLiteral("thisVersion=9.1\r"), QStringLiteral("Update=0\r")}
                                     << QVariantMap{{QStringLiteral("thisVersion"), QStringLiteral("9.1")},
                                                    {QStringLiteral("isUpdate"), false}};
    // Any line that mentions UpdateInfo, in any capitals, is skipped whole: the Copy line adds
    // nothing, thisVersion stays empty, and Update=1 is ignored, leaving Update=0.
    QTest::newRow("UpdateInfo lines skipped")
        << QStringList{QStringLiteral("Update=0"),
                       QStringLiteral("Copy=0;render_apps/_submitplugins/UpdateInfo_envPlugins.txt"),
                       QStringLiteral("thisVersion=updateinfo"), QStringLiteral("Update=1 # UPDATEINFO")}
        << QVariantMap{{QStringLiteral("copy"), QStringList()},
                       {QStringLiteral("thisVersion"), QStringLiteral("")},
                       {QStringLiteral("isUpdate"), false}};
    // Unknown keys and a line starting with # change nothing, so the result equals allReset.
    // Update=0 is the key line that keeps this description from counting as empty.
    QTest::newRow("unknown keys ignored")
        << QStringList{QStringLiteral("Version=9"), QStringLiteral("# Copy=0;bin/a.exe"), QStringLiteral("Restart=1"),
                       QStringLiteral("Update=0")}
        << allReset;
}

void TestInit::descriptionKeys()
{
    QFETCH(QStringList, lines);
    QFETCH(QVariantMap, expected);

    const QJsonObject state = RunPackage(lines, QStringList());
    // An empty state means the probe failed; stopping here gives that one clear failure instead of
    // a mismatch on the first key.
    QVERIFY(!state.isEmpty());
    // Only the keys a row lists are compared; the other fields may hold anything.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QJsonValue actual = state.value(it.key());
        // fromVariant turns a QStringList into a JSON array of strings, so list fields compare as
        // arrays. On a mismatch, the message shows the key with the value the probe gave.
        QVERIFY2(actual == QJsonValue::fromVariant(it.value()),
                 QJsonDocument(QJsonObject{{it.key(), actual}}).toJson(QJsonDocument::Compact).constData());
    }
}

void TestInit::packageEntries_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("copy");
    QTest::addColumn<QStringList>("remove");

    // One path whose checksum fits in 31 bits and one whose top bit is set, so rows cover both the
    // positive and the negative form. The two checks confirm that these paths really give that
    // split.
    const QString a = QStringLiteral("bin/a.exe");
    const QString d = QStringLiteral("bin/d.exe");
    QVERIFY(CrcOf(a) > 0);
    QVERIFY(CrcOf(d) < 0);

    // Entries come back with slashes turned into backslashes and with the checksum parsed from the
    // line.
    QTest::newRow("checked file") << QStringList{QStringLiteral("Copy=0;bin/a.exe;") + CrcTextOf(a)} << QStringList{a}
                                  << QStringList{Entry(false, QStringLiteral("bin\\a.exe"), CrcOf(a))} << QStringList();
    QTest::newRow("checksum with the top bit, written negative")
        << QStringList{QStringLiteral("Copy=0;bin/d.exe;") + CrcTextOf(d)} << QStringList{d}
        << QStringList{Entry(false, QStringLiteral("bin\\d.exe"), CrcOf(d))} << QStringList();
    // Blanks around the flag, the path and the checksum are trimmed, and lower-case hex digits
    // parse the same as upper-case ones.
    QTest::newRow("blanks around the parts")
        << QStringList{QStringLiteral(" Copy = 0 ;  bin/a.exe  ; ") + CrcTextOf(a).toLower() + QStringLiteral(" ")}
        << QStringList{a} << QStringList{Entry(false, QStringLiteral("bin\\a.exe"), CrcOf(a))} << QStringList();
    // Eight hex digits with the top bit set do not fit a signed 32-bit value, so the entry keeps
    // checksum 0 and the file goes unchecked. The -1 row in packageErrors shows the signed form of
    // such a value being checked.
    QTest::newRow("unsigned eight digits: out of range, unchecked")
        << QStringList{QStringLiteral("Copy=0;bin/a.exe;ffffffff")} << QStringList{a}
        << QStringList{Entry(false, QStringLiteral("bin\\a.exe"))} << QStringList();
    // Text that is no number also leaves checksum 0, and raises no error.
    QTest::newRow("no number: unchecked") << QStringList{QStringLiteral("Copy=0;bin/a.exe;xyz")} << QStringList{a}
                                          << QStringList{Entry(false, QStringLiteral("bin\\a.exe"))} << QStringList();
    QTest::newRow("no checksum") << QStringList{QStringLiteral("Copy=0;bin/a.exe")} << QStringList{a}
                                 << QStringList{Entry(false, QStringLiteral("bin\\a.exe"))} << QStringList();
    // When the path part is empty, the text after it, separator included, becomes the path. The
    // packaged file named ;abc lets that entry pass the file check.
    QTest::newRow("empty path keeps the rest")
        << QStringList{QStringLiteral("Copy=0;;abc")} << QStringList{QStringLiteral(";abc")}
        << QStringList{Entry(false, QStringLiteral(";abc"))} << QStringList();
    // A checksum listed for a folder is stored (0x1234 shows as 4660), but no folder has to exist
    // under files/.
    QTest::newRow("folders are not checked")
        << QStringList{QStringLiteral("Copy=1;plugins/newfolder"), QStringLiteral("Copy=1;plugins/other;1234")}
        << QStringList()
        << QStringList{Entry(true, QStringLiteral("plugins\\newfolder")),
                       Entry(true, QStringLiteral("plugins\\other"), 0x1234)}
        << QStringList();
    // Flag 0 with a name that is a folder under files/ is accepted as a file entry; the folder
    // exists because plugins/x.py was written into it.
    QTest::newRow("packaged name that is a folder")
        << QStringList{QStringLiteral("Copy=0;plugins")} << QStringList{QStringLiteral("plugins/x.py")}
        << QStringList{Entry(false, QStringLiteral("plugins"))} << QStringList();
    // Delete entries need no packaged files. Without a flag the entry counts as a file and the
    // whole text is its path, and since Delete lines take no checksum, ;1234 stays part of the
    // path.
    QTest::newRow("delete entries")
        << QStringList{QStringLiteral("Delete=0;sub/old_tool.exe"), QStringLiteral("Delete=1;plugins/outdated"),
                       QStringLiteral("Delete= 1 ; bin\\old "), QStringLiteral("Delete=sub/no_flag.txt"),
                       QStringLiteral("Delete=0;sub/x;1234")}
        << QStringList() << QStringList()
        << QStringList{Entry(false, QStringLiteral("sub\\old_tool.exe")),
                       Entry(true, QStringLiteral("plugins\\outdated")), Entry(true, QStringLiteral("bin\\old")),
                       Entry(false, QStringLiteral("sub\\no_flag.txt")), Entry(false, QStringLiteral("sub\\x;1234"))};
    // Copy and Delete lines may be mixed; each table keeps its own lines in file order.
    QTest::newRow("file order kept, lists apart")
        << QStringList{QStringLiteral("Copy=1;b"), QStringLiteral("Delete=0;z"), QStringLiteral("Copy=1;a"),
                       QStringLiteral("Delete=0;y")}
        << QStringList() << QStringList{Entry(true, QStringLiteral("b")), Entry(true, QStringLiteral("a"))}
        << QStringList{Entry(false, QStringLiteral("z")), Entry(false, QStringLiteral("y"))};
    // Only a whole .. component leaves the root: ..b, ... and a .. at the end of a name are
    // ordinary names, and a leading slash is kept as a leading backslash.
    QTest::newRow("odd paths that stay inside the root")
        << QStringList{QStringLiteral("Copy=1;/leading"), QStringLiteral("Delete=0;a/..b/c"),
                       QStringLiteral("Delete=0;a/.../c"), QStringLiteral("Delete=0;a..\\b..")}
        << QStringList() << QStringList{Entry(true, QStringLiteral("\\leading"))}
        << QStringList{Entry(false, QStringLiteral("a\\..b\\c")), Entry(false, QStringLiteral("a\\...\\c")),
                       Entry(false, QStringLiteral("a..\\b.."))};
    // A name of 237 bytes leaves room for its ".upd" name; names that are never moved aside need none.
    const QString roomyProgram = QStringLiteral("bin/win64/") + NameOfBytes(237);
    const QString longScript = QStringLiteral("bin/win64/") + NameOfBytes(255, ".py");
    const QString longOther = QStringLiteral("plugins/image/") + NameOfBytes(255);
    // A 255-byte .py name and a 255-byte name under plugins/image pass, while packageErrors
    // refuses 238 bytes under bin/win64 and 255 bytes under plugins64/image.
    QTest::newRow("names that need no more room")
        << QStringList{QStringLiteral("Copy=0;") + roomyProgram, QStringLiteral("Copy=0;") + longScript,
                       QStringLiteral("Copy=0;") + longOther}
        << QStringList{roomyProgram, longScript, longOther}
        << QStringList{Entry(false, QString(roomyProgram).replace(QLatin1Char('/'), QLatin1Char('\\'))),
                       Entry(false, QString(longScript).replace(QLatin1Char('/'), QLatin1Char('\\'))),
                       Entry(false, QString(longOther).replace(QLatin1Char('/'), QLatin1Char('\\')))}
        << QStringList();
}

void TestInit::packageEntries()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);
    QFETCH(QStringList, copy);
    QFETCH(QStringList, remove);

    const QJsonObject state = RunPackage(lines, files);
    // Every row here must pass, and both tables are compared in full, order included.
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), QString());
    QCOMPARE(state.value(QStringLiteral("result")).toBool(), true);
    QCOMPARE(StringsOf(state.value(QStringLiteral("copy"))), copy);
    QCOMPARE(StringsOf(state.value(QStringLiteral("delete"))), remove);
}

void TestInit::packageErrors_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QStringList>("copy");

    // These texts are prefixes; each row appends the failing entry's path as Init stores it, with
    // backslashes.
    const QString missing = QStringLiteral("This update misses some files, please re-download and/or re-extract!\n\n"
                                           "File Missing: ");
    const QString broken = QStringLiteral("Wrong CRC checksum, please re-download and/or re-extract!\n\nFile broken: ");
    const QString a = QStringLiteral("bin/a.exe");

    // Init stops at the missing file, and that entry is still in the copy table.
    QTest::newRow("missing file") << QStringList{QStringLiteral("Copy=0;bin/win64/missing.exe")} << QStringList()
                                  << missing + QStringLiteral("bin\\win64\\missing.exe")
                                  << QStringList{Entry(false, QStringLiteral("bin\\win64\\missing.exe"))};
    // The ;abc path from packageEntries, this time without its file, fails as missing under that
    // name.
    QTest::newRow("missing file with an empty path before the checksum")
        << QStringList{QStringLiteral("Copy=0;;abc")} << QStringList() << missing + QStringLiteral(";abc")
        << QStringList{Entry(false, QStringLiteral(";abc"))};
    // A wrong checksum is still stored in its entry (0x1234, shown as 4660).
    QTest::newRow("wrong checksum") << QStringList{QStringLiteral("Copy=0;bin/a.exe;1234")} << QStringList{a}
                                    << broken + QStringLiteral("bin\\a.exe")
                                    << QStringList{Entry(false, QStringLiteral("bin\\a.exe"), 0x1234)};
    // -1 parses as the signed form of FFFFFFFF, which the file's checksum does not equal, so the
    // file fails as broken with -1 stored.
    QTest::newRow("-1 checks for FFFFFFFF")
        << QStringList{QStringLiteral("Copy=0;bin/a.exe;-1")} << QStringList{a} << broken + QStringLiteral("bin\\a.exe")
        << QStringList{Entry(false, QStringLiteral("bin\\a.exe"), -1)};
    // The first line passes, since it has no checksum and its file exists. The second fails as
    // missing, so the third never enters the table, and the thisVersion line after it stays
    // unread.
    QTest::newRow("first failure ends Init")
        << QStringList{QStringLiteral("Copy=0;bin/a.exe"), QStringLiteral("Copy=0;bin/gone.exe"),
                       QStringLiteral("Copy=0;bin/also_gone.exe"), QStringLiteral("thisVersion=9.2")}
        << QStringList{a} << missing + QStringLiteral("bin\\gone.exe")
        << QStringList{Entry(false, QStringLiteral("bin\\a.exe")), Entry(false, QStringLiteral("bin\\gone.exe"))};

    const QString refused = QStringLiteral("This update names a path outside the installation folder, please "
                                           "re-download and/or re-extract!\n\nCopy Path: ..\\out.exe");
    // Lines are checked in order: here the broken file comes first, is stored, and ends Init
    // before the refused path is reached.
    QTest::newRow("broken file before a refused path")
        << QStringList{QStringLiteral("Copy=0;bin/a.exe;1234"), QStringLiteral("Copy=0;../out.exe")} << QStringList{a}
        << broken + QStringLiteral("bin\\a.exe") << QStringList{Entry(false, QStringLiteral("bin\\a.exe"), 0x1234)};
    // In reverse order, the refused path ends Init and is itself left out, so the copy table stays
    // empty.
    QTest::newRow("refused path before a broken file")
        << QStringList{QStringLiteral("Copy=0;../out.exe"), QStringLiteral("Copy=0;bin/a.exe;1234")} << QStringList{a}
        << refused << QStringList();

    // Every later update would fail to move these aside ("Error 206").
    const QString noRoom = QStringLiteral("This update holds a program file whose name leaves no room for the \".upd\" "
                                          "name that a later update moves it aside to, please shorten its name!\n\n"
                                          "File: ");
    // Two program names too long for the .upd name: 238 bytes under bin/win64, one more than
    // packageEntries accepts there, and 255 bytes under plugins64/image, where plugins/image
    // accepted 255.
    for (const QString &program :
         {QStringLiteral("bin/win64/") + NameOfBytes(238), QStringLiteral("plugins64/image/") + NameOfBytes(255)}) {
        const QString stored = QString(program).replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The row name takes the first path part, bin or plugins64, so the two rows get distinct
        // names.
        QTest::addRow("no room for the .upd name in %s", qPrintable(program.section(QLatin1Char('/'), 0, 0)))
            << QStringList{QStringLiteral("Copy=0;") + program} << QStringList{program} << noRoom + stored
            << QStringList{Entry(false, stored)};
    }

    // The files are checked side by side; the first failure in list order
    // decides all the same, and later failures are never reported.
    constexpr int kManyFiles = 40;
    // Files 25 and 37 are broken and 31 is missing; only the failure at 25 may be reported.
    constexpr int kFirstBroken = 25;
    constexpr int kMissing = 31;
    constexpr int kLastBroken = 37;
    QStringList manyLines;
    QStringList manyFiles;
    QStringList manyEntries;
    for (int index = 0; index < kManyFiles; ++index) {
        const QString path = QStringLiteral("bin/file%1.exe").arg(index);
        const QByteArray content = path.toUtf8();
        // Adding 1 to the true checksum makes the listed value wrong for the two corrupt files,
        // while their content stays the path.
        const bool corrupt = index == kFirstBroken || index == kLastBroken;
        const std::uint32_t crc =
            Crc32(content.constData(), static_cast<std::uint64_t>(content.size())) + (corrupt ? 1 : 0);
        manyLines << QStringLiteral("Copy=0;%1;%2").arg(path, PackageBuilder::CrcText(crc));
        // Only file 31 is left out of the package, so its entry fails as missing.
        if (index != kMissing)
            manyFiles << path;
        // The expected table holds entries 0 through 25, 26 in all, which is everything up to and
        // including the first failure.
        if (index <= kFirstBroken)
            manyEntries << Entry(false, QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')), qint32(crc));
    }
    QTest::newRow("first of many failures")
        << manyLines << manyFiles << broken + QStringLiteral("bin\\file%1.exe").arg(kFirstBroken) << manyEntries;
}

void TestInit::packageErrors()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);
    QFETCH(QString, errorText);
    QFETCH(QStringList, copy);

    const QJsonObject state = RunPackage(lines, files);
    // The default of true makes a missing result, as from a failed probe, count as a pass, so the
    // row fails instead of passing.
    QCOMPARE(state.value(QStringLiteral("result")).toBool(true), false);
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), errorText);
    QCOMPARE(StringsOf(state.value(QStringLiteral("copy"))), copy);
    // thisVersion must be empty in every row, even in the one whose description sets it after the
    // failing line.
    QCOMPARE(state.value(QStringLiteral("thisVersion")).toString(), QString());
}

// A description that would pass for a fresh installation of nothing, or whose
// lines would be read only up to their NUL bytes.
void TestInit::damagedDescription_data()
{
    // Raw bytes for wzs.dat, written as they are without PackageBuilder, so nothing is added to
    // them.
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("reason");

    const QString noKeyLine = QStringLiteral("no key line");
    const QString nulBytes = QStringLiteral("NUL bytes");
    // When a description has no key line at all, that is the reason given, even if it also holds
    // NUL bytes, as the two-byte and binary rows do. NUL bytes are reported only once a key line
    // exists.
    QTest::newRow("empty") << QByteArray() << noKeyLine;
    QTest::newRow("blank lines only") << QByteArray("\n   \n\t\r\n") << noKeyLine;
    QTest::newRow("unknown keys and skipped lines only")
        << QByteArray("Version=9\n# Copy=0;bin/a.exe\nUpdate=1 # UPDATEINFO\n") << noKeyLine;
    // The explicit lengths of 20, 10, 21 and 11 bytes keep everything after the first NUL, which a
    // plain C string would cut off. In this row each character is followed by a NUL byte.
    QTest::newRow("UTF-16") << QByteArray("U\0p\0d\0a\0t\0e\0=\0\x30\0\r\0\n\0", 20) << noKeyLine;
    QTest::newRow("binary") << QByteArray("garbage\0\1\2", 10) << noKeyLine;
    QTest::newRow("line ends at a NUL") << QByteArray("thisVersion=9.1\0junk\n", 21) << nulBytes;
    QTest::newRow("NUL byte on a line of its own") << QByteArray("Update=0\n\0\n", 11) << nulBytes;
}

void TestInit::damagedDescription()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, reason);
    const QString folder = NewFolder();
    // No files folder is written, so Init must fail on the description alone.
    QVERIFY(WriteTestFile(folder + QLatin1String("/wzs.dat"), description));

    const QJsonObject state = RunInit(PlaceProgram(folder));
    QCOMPARE(state.value(QStringLiteral("result")).toBool(true), false);
    // The message names the description by the folder's Windows form plus \wzs.dat, and the copy
    // table stays empty because no line was taken.
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(),
             QLatin1String("Unable to load config file wzs.dat!\nThe package is damaged: its description holds ")
                 + reason + QLatin1String(", please re-download and/or re-extract!\n") + WindowsPath(folder)
                 + QLatin1String("\\wzs.dat.\n\nInstallation aborted!"));
    QCOMPARE(StringsOf(state.value(QStringLiteral("copy"))), QStringList());
}

// A link is followed only as far as the package's files folder reaches.
void TestInit::packagedLinks_data()
{
    QTest::addColumn<QString>("link");    // below files/
    QTest::addColumn<QString>("target");  // as the link holds it
    QTest::addColumn<QString>("listed");  // the Copy entry
    QTest::addColumn<bool>("accepted");

    // Targets are relative to the link's own folder: a.exe from files/bin means files/bin/a.exe,
    // while ../../outside/x.exe from files/bin reaches the package's outside folder.
    QTest::newRow("file link inside") << "bin/alias.exe" << "a.exe" << "bin/alias.exe" << true;
    QTest::newRow("folder link inside") << "lib" << "bin" << "lib/a.exe" << true;
    // outside/x.exe really exists, so only the place the link points to can make Init refuse it.
    QTest::newRow("file link outside") << "bin/out.exe" << "../../outside/x.exe" << "bin/out.exe" << false;
    QTest::newRow("folder link outside") << "ext" << "../outside" << "ext/x.exe" << false;
    // ../files/bin passes out of files/ on the way but ends inside it, and is accepted, since what
    // counts is where the link resolves.
    QTest::newRow("folder link leaving and coming back") << "back" << "../files/bin" << "back/a.exe" << true;
}

void TestInit::packagedLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, listed);
    QFETCH(bool, accepted);

    const QString folder = NewFolder();
    // WritePackage creates files/bin, which the links need as a parent folder or a target, so the
    // link is made only after it.
    WritePackage(folder, QStringList{QStringLiteral("Copy=0;") + listed}, QStringList{QStringLiteral("bin/a.exe")});
    QVERIFY(WriteTestFile(folder + QLatin1String("/outside/x.exe"), "outside"));
    // symlink stores the target text unchanged; it fails if the link name already exists or its
    // folder is missing.
    QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                       QFile::encodeName(folder + QLatin1String("/files/") + link).constData()),
             0);

    const QJsonObject state = RunInit(PlaceProgram(folder));
    // The default of !accepted makes a missing result fail whichever outcome the row expects.
    QCOMPARE(state.value(QStringLiteral("result")).toBool(!accepted), accepted);
    // The refusal names the listed path with backslashes, not the link's target.
    const QString refusal = QLatin1String("This update holds a file that is neither a regular file nor a folder "
                                          "inside the package folder, please re-download and/or re-extract!\n\nFile: ")
                            + QString(listed).replace(QLatin1Char('/'), QLatin1Char('\\'));
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), accepted ? QString() : refusal);
}

void TestInit::refusesPathsOutsideTheRoot_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("errorText");

    const QString refused = QStringLiteral("This update names a path outside the installation folder, please "
                                           "re-download and/or re-extract!\n\n");
    QTest::newRow("copy file") << "Copy=0;../outside.exe" << refused + QStringLiteral("Copy Path: ..\\outside.exe");
    // Each refused path has a whole .. component, and bin/.. is refused even though it names the
    // root itself. Backslashes and mixed separators are read like slashes, and the message shows
    // the path with backslashes.
    QTest::newRow("copy folder, backslashes")
        << "Copy=1;bin\\..\\..\\outside" << refused + QStringLiteral("Copy Path: bin\\..\\..\\outside");
    QTest::newRow("copy ending in ..") << "Copy=1;bin/.." << refused + QStringLiteral("Copy Path: bin\\..");
    // Delete paths are checked too, with "Delete Path" in place of "Copy Path" in the message.
    QTest::newRow("delete file") << "Delete=0;sub/../../../etc/passwd"
                                 << refused + QStringLiteral("Delete Path: sub\\..\\..\\..\\etc\\passwd");
    QTest::newRow("delete folder, mixed separators") << "Delete=1;..\\farm/other"
                                                     << refused + QStringLiteral("Delete Path: ..\\farm\\other");
}

void TestInit::refusesPathsOutsideTheRoot()
{
    QFETCH(QString, line);
    QFETCH(QString, errorText);

    // The packaged file exists outside "files", so only the path itself can refuse it.
    const QString folder = NewFolder();
    // The two valid lines come before the row's line, showing that entries read before the refusal
    // stay in their tables while the refused one is not added.
    WritePackage(folder, QStringList{QStringLiteral("Copy=1;bin"), QStringLiteral("Delete=0;old.txt"), line},
                 QStringList());
    QVERIFY(WriteTestFile(folder + QLatin1String("/outside.exe"), "outside"));

    const QJsonObject state = RunInit(PlaceProgram(folder));
    QCOMPARE(state.value(QStringLiteral("result")).toBool(true), false);
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), errorText);
    // Copy holds only bin even when the refused line is a Copy line, and delete holds only old.txt
    // even when it is a Delete line.
    QCOMPARE(StringsOf(state.value(QStringLiteral("copy"))), QStringList{Entry(true, QStringLiteral("bin"))});
    QCOMPARE(StringsOf(state.value(QStringLiteral("delete"))), QStringList{Entry(false, QStringLiteral("old.txt"))});
}

void TestInit::tableLimit_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("errorText");

    // 10000 is the largest table that passes; one line more fails, with the name of the list in
    // the message.
    QTest::newRow("10000 copy entries") << "Copy" << 10000 << QString();
    QTest::newRow("10000 delete entries") << "Delete" << 10000 << QString();
    QTest::newRow("10001 copy entries")
        << "Copy" << 10001 << "The config file wzs.dat lists more than 10000 Copy entries!\n\nInstallation aborted!";
    QTest::newRow("10001 delete entries")
        << "Delete" << 10001
        << "The config file wzs.dat lists more than 10000 Delete entries!\n\nInstallation aborted!";
}

void TestInit::tableLimit()
{
    QFETCH(QString, list);
    QFETCH(int, lineCount);
    QFETCH(QString, errorText);

    QStringList lines;
    // Flag 1 makes every entry a folder, so no packaged files are needed however many lines there
    // are.
    for (int i = 0; i < lineCount; ++i)
        lines << QStringLiteral("%1=1;folder%2").arg(list).arg(i);
    lines << QStringLiteral("thisVersion=9.2");

    const QJsonObject state = RunPackage(lines, QStringList());
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), errorText);
    QCOMPARE(state.value(QStringLiteral("result")).toBool(), errorText.isEmpty());
    // list.toLower() gives the JSON key, copy or delete.
    const QStringList entries = StringsOf(state.value(list.toLower()));
    // The rows with 10001 lines also hold exactly 10000 entries, the last being folder9999, so the
    // extra line is never stored.
    QCOMPARE(entries.size(), 10000);
    QCOMPARE(entries.last(), Entry(true, QStringLiteral("folder9999")));
}

void TestInit::restartAndPlugins_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("envPluginList");
    QTest::addColumn<bool>("restartClients");
    QTest::addColumn<bool>("restartServer");
    QTest::addColumn<QStringList>("updatedSubmitPlugins");
    QTest::addColumn<QStringList>("envPlugins");

    // The restart flags follow the file names in the Copy lines; each row lists its files with a
    // checksum of the path as written.
    QTest::newRow("nothing special") << QStringList{QStringLiteral("bin/win64/tool.exe")} << QByteArray() << false
                                     << false << QStringList() << QStringList();
    // The client name matches in any capitals.
    QTest::newRow("client in capitals") << QStringList{QStringLiteral("bin/win64/WZCLIENT.EXE")} << QByteArray() << true
                                        << false << QStringList() << QStringList();
    // A console client name without an ending also counts as a client.
    QTest::newRow("Linux console client") << QStringList{QStringLiteral("bin/lx64/wzClientconsole")} << QByteArray()
                                          << true << false << QStringList() << QStringList();
    // A further ending such as .bak stops the match.
    QTest::newRow("client backup") << QStringList{QStringLiteral("bin/win64/wzClientconsole.exe.bak")} << QByteArray()
                                   << false << false << QStringList() << QStringList();
    QTest::newRow("server") << QStringList{QStringLiteral("bin/win64/wzServerconsole.exe")} << QByteArray() << false
                            << true << QStringList() << QStringList();
    // One copy table can set both flags.
    QTest::newRow("client and server") << QStringList{QStringLiteral("bin/lx64/wzServer"),
                                                      QStringLiteral("bin/win64/wzClient.exe")}
                                       << QByteArray() << true << true << QStringList() << QStringList();
    // When the Copy line spells the server's path with backslashes, no restart flag is set, even
    // though the file itself is written under slashes.
    QTest::newRow("server written with backslashes")
        << QStringList{QStringLiteral("bin\\win64\\wzServer.exe")} << QByteArray() << false << false << QStringList()
        << QStringList();
    // A plug-in under render_apps/_submitplugins is listed by its path as the Copy line gives it.
    QTest::newRow("submit plug-in keeps its path")
        << QStringList{QStringLiteral("render_apps/_submitplugins/wzSubmit_Tool.py")} << QByteArray() << false << false
        << QStringList{QStringLiteral("render_apps/_submitplugins/wzSubmit_Tool.py")} << QStringList();
    // With backslashes and other capitals in the folder name the plug-in is still found, but only
    // its file name is listed.
    QTest::newRow("submit plug-in written with backslashes")
        << QStringList{QStringLiteral("render_apps\\_SubmitPlugins\\wzSubmit_Tool.py")} << QByteArray() << false
        << false << QStringList{QStringLiteral("wzSubmit_Tool.py")} << QStringList();
    // In the list file, blank lines, # lines and surrounding blanks are skipped, CR is dropped,
    // and names stay as written. A plug-in whose file name without .py, or whose env_ folder,
    // matches a listed name in any capitals is left out of updatedSubmitPlugins.
    QTest::newRow("environment plug-ins are not listed")
        << QStringList{QStringLiteral("render_apps/_submitplugins/wzSubmit_Houdini.py"),
                       QStringLiteral("render_apps/_submitplugins/wzSubmit_Nuke.py"),
                       QStringLiteral("render_apps/_submitplugins/env_Maya/init.py")}
        << QByteArray("# environment plug-ins\n\n  wzsubmit_houdini  \r\nENV_maya\n") << false << false
        << QStringList{QStringLiteral("render_apps/_submitplugins/wzSubmit_Nuke.py")}
        << QStringList{QStringLiteral("wzsubmit_houdini"), QStringLiteral("ENV_maya")};
}

void TestInit::restartAndPlugins()
{
    QFETCH(QStringList, files);
    QFETCH(QByteArray, envPluginList);
    QFETCH(bool, restartClients);
    QFETCH(bool, restartServer);
    QFETCH(QStringList, updatedSubmitPlugins);
    QFETCH(QStringList, envPlugins);

    const QString folder = NewFolder();
    QStringList lines;
    // The checksum is taken from the path as spelled, backslashes included, because that spelling
    // is also the file's content below.
    for (const QString &file : files)
        lines << QLatin1String("Copy=0;") + file + QLatin1Char(';') + CrcTextOf(file);
    WritePackage(folder, lines, QStringList());
    // Files go on disk under slashes whatever the line spells, so the backslash rows test how Init
    // reads the line.
    for (const QString &file : files)
        QVERIFY(WriteTestFile(folder + QLatin1String("/files/")
                                  + QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')),
                              file.toUtf8()));
    // The list file is written only when a row gives one, and no Copy line lists it.
    if (!envPluginList.isEmpty()) {
        QVERIFY(WriteTestFile(folder + QStringLiteral("/files/render_apps/_submitplugins/UpdateInfo_envPlugins.txt"),
                              envPluginList));
    }

    const QJsonObject state = RunInit(PlaceProgram(folder));
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), QString());
    QCOMPARE(state.value(QStringLiteral("restartClients")).toBool(), restartClients);
    QCOMPARE(state.value(QStringLiteral("restartServer")).toBool(), restartServer);
    QCOMPARE(StringsOf(state.value(QStringLiteral("updatedSubmitPlugins"))), updatedSubmitPlugins);
    QCOMPARE(StringsOf(state.value(QStringLiteral("envPlugins"))), envPlugins);
}

void TestInit::packageFolderBesideProgram()
{
    // The program sits beside wzs.dat, so the package folder found is the case folder itself, in
    // its WindowsFolder form.
    const QString folder = NewFolder();
    WritePackage(folder, QStringList{QStringLiteral("Copy=0;bin/a.exe;") + CrcTextOf(QStringLiteral("bin/a.exe"))},
                 QStringList{QStringLiteral("bin/a.exe")});

    const QJsonObject state = RunInit(PlaceProgram(folder));
    QCOMPARE(state.value(QStringLiteral("result")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("packageFolder")).toString(), WindowsFolder(folder));
}

void TestInit::packageFolderThreeLevelsUp()
{
    const QString folder = NewFolder();
    WritePackage(folder,
                 QStringList{QStringLiteral("thisVersion=9.2"),
                             QStringLiteral("Copy=0;bin/a.exe;") + CrcTextOf(QStringLiteral("bin/a.exe"))},
                 QStringList{QStringLiteral("bin/a.exe")});

    // From setup, Init climbs setup, win64 and bin to reach the case folder, and thisVersion
    // proves it read that description.
    const QJsonObject state = RunInit(PlaceProgram(folder + QLatin1String("/bin/win64/setup")));
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(), QString());
    QCOMPARE(state.value(QStringLiteral("packageFolder")).toString(), WindowsFolder(folder));
    QCOMPARE(state.value(QStringLiteral("thisVersion")).toString(), QStringLiteral("9.2"));
}

void TestInit::missingDescription()
{
    const QString folder = NewFolder();
    const QString programFolder = folder + QLatin1String("/a/b/c");
    // A folder named wzs.dat beside the program must not count as a description. Three levels up,
    // the case folder holds no wzs.dat at all, so both places fail.
    QVERIFY(QDir().mkpath(programFolder + QLatin1String("/wzs.dat")));  // a folder is no description

    const QJsonObject state = RunInit(PlaceProgram(programFolder));
    QCOMPARE(state.value(QStringLiteral("result")).toBool(true), false);
    // The message lists both places searched: the program's folder first, then the folder three
    // levels up.
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(),
             QLatin1String("Unable to find config file wzs.dat!\n") + WindowsPath(programFolder)
                 + QLatin1String("\\wzs.dat.\n") + WindowsPath(folder)
                 + QLatin1String("\\wzs.dat.\n\nInstallation aborted!"));
}

void TestInit::unreadableFiles_data()
{
    QTest::addColumn<QString>("unreadable");
    QTest::addColumn<QString>("errorText");  // %1: the package folder

    // An unreadable description fails Init with the system's error text and the description's
    // path.
    QTest::newRow("description")
        << "wzs.dat"
        << "Unable to load config file wzs.dat!\nError 5: Access was denied.\n%1\\wzs.dat.\n\nInstallation aborted!";
    // The checked file must be read to get its checksum, so an unreadable one fails Init.
    QTest::newRow("checked file")
        << "files/bin/a.exe" << "Unable to read file, please re-download and/or re-extract!\n\nFile: bin\\a.exe";
    // A file without a checksum is not read, so an unreadable one raises no error.
    QTest::newRow("unchecked file") << "files/bin/b.exe" << "";
    // An unreadable plug-in list raises no error either.
    QTest::newRow("environment plug-in list") << "files/render_apps/_submitplugins/UpdateInfo_envPlugins.txt" << "";
}

void TestInit::unreadableFiles()
{
    QFETCH(QString, unreadable);
    QFETCH(QString, errorText);

    const QString folder = NewFolder();
    // a.exe is listed with a checksum, b.exe without one, and one plug-in that the list names.
    // Every file exists, so only the cleared permissions can make a row fail.
    WritePackage(folder,
                 QStringList{QStringLiteral("Copy=0;bin/a.exe;") + CrcTextOf(QStringLiteral("bin/a.exe")),
                             QStringLiteral("Copy=0;bin/b.exe"),
                             QStringLiteral("Copy=0;render_apps/_submitplugins/wzSubmit_Env.py")},
                 QStringList{QStringLiteral("bin/a.exe"), QStringLiteral("bin/b.exe"),
                             QStringLiteral("render_apps/_submitplugins/wzSubmit_Env.py")});
    QVERIFY(WriteTestFile(folder + QStringLiteral("/files/render_apps/_submitplugins/UpdateInfo_envPlugins.txt"),
                          "wzSubmit_Env\n"));
    // An empty permission set removes every read, write and execute bit from the chosen file,
    // while its folders keep theirs.
    QVERIFY(QFile::setPermissions(folder + QLatin1Char('/') + unreadable, QFileDevice::Permissions()));
    // Root reads every file, so the child runs as nobody then, through folders it may enter.
    const bool unprivileged = IsRoot();
    if (unprivileged) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("Running as root without setpriv: an unreadable file cannot be set up.");
        // The top temporary folder is opened so others can read and enter it, which lets the
        // unprivileged child reach its case folder below.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(m_dir.path(), open));
    }

    // unprivileged is false unless the test runs as root, so an ordinary user runs the child as
    // itself.
    const QJsonObject state = RunInit(PlaceProgram(folder), QProcessEnvironment(), unprivileged);
    // %1 stands for the package folder in Windows form; replace leaves rows without it unchanged.
    QCOMPARE(state.value(QStringLiteral("errorText")).toString(),
             QString(errorText).replace(QStringLiteral("%1"), WindowsPath(folder)));
    QCOMPARE(state.value(QStringLiteral("result")).toBool(), errorText.isEmpty());
    if (errorText.isEmpty()) {
        // An unreadable plug-in list is an empty one.
        const bool listRead = !unreadable.endsWith(QLatin1String(".txt"));
        // listRead is true unless the list file was the unreadable one. If the list is read, it
        // names wzSubmit_Env, so updatedSubmitPlugins is empty; if not, the plug-in is listed and
        // the list is not empty.
        QCOMPARE(StringsOf(state.value(QStringLiteral("updatedSubmitPlugins"))).isEmpty(), listRead);
    }
}

void TestInit::wzRootFallBack_data()
{
    QTest::addColumn<QString>("presetRoot");
    QTest::addColumn<QString>("wzRoot");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("installedVersion");

    // Folder names: "farm" and "other" are installations, "plain" is none.
    const QString farmVersion = QStringLiteral("9.1.04  [9.1.05 Release Candidate]");
    // A WZ_ROOT without a trailing backslash comes back with one added, and farm's version is
    // read.
    QTest::newRow("no root, WZ_ROOT names an installation") << "" << "farm" << "farm\\" << farmVersion;
    // "-" means WZ_ROOT is left unset, and root then stays empty.
    QTest::newRow("no root, WZ_ROOT unset") << "" << "-" << "" << "";
    // A WZ_ROOT that names no installation is not taken.
    QTest::newRow("no root, WZ_ROOT names no installation") << "" << "plain" << "" << "";
    // A preset root that is no installation gives way to WZ_ROOT.
    QTest::newRow("root no installation") << "plain\\" << "farm\\" << "farm\\" << farmVersion;
    // A preset root that is an installation is kept over WZ_ROOT, and installedVersion stays empty
    // even though other has a version.info.
    QTest::newRow("root is an installation") << "other\\" << "farm" << "other\\" << "";
}

void TestInit::wzRootFallBack()
{
    QFETCH(QString, presetRoot);
    QFETCH(QString, wzRoot);
    QFETCH(QString, root);
    QFETCH(QString, installedVersion);

    const QString folder = NewFolder();
    WritePackage(folder, QStringList{QStringLiteral("thisVersion=9.2")}, QStringList());
    // Three folders beside the package: farm and other hold the files that these rows treat as an
    // installation, and plain has only an empty sub folder.
    QVERIFY(WriteTestFile(folder + QStringLiteral("/farm/sub/cfg_global/globalconfig.ini"), "marker"));
    QVERIFY(WriteTestFile(folder + QStringLiteral("/farm/sub/version.info"), "9.1.05rc\n"));
    QVERIFY(WriteTestFile(folder + QStringLiteral("/other/bin/win/wzClient.exe"), "marker"));
    QVERIFY(WriteTestFile(folder + QStringLiteral("/other/sub/version.info"), "9.0.01\n"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/plain/sub")));
    // Every path in the rows is relative to this Windows form of the case folder.
    const QString base = WindowsFolder(folder);

    QProcessEnvironment environment;
    // Only this case sets WZ_ROOT; RunInit drops any inherited value first.
    if (wzRoot != QLatin1String("-"))
        environment.insert(QStringLiteral("WZ_ROOT"), base + wzRoot);
    // An empty presetRoot leaves the root variable unset, so the engine's root starts empty.
    if (!presetRoot.isEmpty())
        environment.insert(QLatin1String(kProbeRootVariable), base + presetRoot);

    const QJsonObject state = RunInit(PlaceProgram(folder), environment);
    QCOMPARE(state.value(QStringLiteral("result")).toBool(), true);
    // An empty expected root means the probe must report an empty string; otherwise it is base
    // plus the row's relative root.
    QCOMPARE(state.value(QStringLiteral("root")).toString(), root.isEmpty() ? QString() : base + root);
    QCOMPARE(state.value(QStringLiteral("installedVersion")).toString(), installedVersion);
}

// The test program doubles as the probe that the cases run in a package folder.
int main(int argc, char *argv[])
{
    // The application object exists before the branch, so both the probe and the test cases run
    // with one.
    QCoreApplication app(argc, argv);
    // Only RunInit sets this variable, so a normal run goes on to the test cases, and a probe run
    // exits with RunInitProbe's result.
    if (qEnvironmentVariableIsSet(kProbeVariable))
        return RunInitProbe(argv[0]);
    TestInit test;
    // qExec calls initTestCase before any case slot, which the helpers rely on.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_init.moc"
