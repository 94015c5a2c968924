// Console installations and updates into roots whose paths are unusual:
// blanks, Latin-1 and other non-ASCII names, lengths around the long-path
// limit of 250 units and beyond the 500 units a path may have. Each run
// works or is refused with a clear error, and nothing is ever written outside
// the root: no file at a shortened path, none at a path whose characters the
// 8-bit calls could not carry.

#include "foundation/errortext.h"
#include "platform/win32.h"
#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QStringList kPackagedPaths = {QStringLiteral("bin/win64/wzClientconsole.exe"),
                                    QStringLiteral("bin/lx64/wzClientconsole"),
                                    QStringLiteral("sub/cfg_global/globalconfig.ini"),
                                    QStringLiteral("render_apps/_config/maya.ini"), QStringLiteral("sub/version.info")};

QByteArray Content(const QString &path, const char *version)
{
    return QByteArray(version) + ':' + path.toUtf8() + '\n';
}

QString Hash(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

// Folders of at most 100 units below `base` until the path is `length` units long.
QString PathOfLength(const QString &base, int length)
{
    QString path = base;
    while (path.size() < length)
        path += QLatin1Char('/') + QString(qMin(100, length - path.size() - 1), QLatin1Char('r'));
    return path;
}

// What runs add besides the package: ".upd" copies, the write-test dummies,
// the summary and the restart command.
bool IsRunArtefact(const QString &path)
{
    static const QRegularExpression artefact(QStringLiteral(
        "\\.upd|^bin/win64/setupRenameTest\\.exe|^bin/lx64/setupRenameTest|^UpdateInfo_[^/]*\\.htm$|^autoload/setup\\.cmd$"));
    return artefact.match(path).hasMatch();
}

} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unusualRoots_data();
    void unusualRoots();

private:
    QString Path(const QString &relative) const { return m_sandbox.Path(relative); }
    SetupProgram ProgramWithPackage(const QString &folder, bool isUpdate);
    QStringList StrangeFiles(const QString &root, const char *version);

    ProgramSandbox m_sandbox;
    SetupProgram m_installer;
    SetupProgram m_updater;
    int m_rootCount = 0;
};

void TestPaths::initTestCase()
{
    QVERIFY(m_sandbox.IsValid());
    m_installer = ProgramWithPackage(QStringLiteral("install"), false);
    m_updater = ProgramWithPackage(QStringLiteral("update"), true);
    QVERIFY2(!m_installer.IsNull() && !m_updater.IsNull(),
             "the built wzSetup program or its package could not be written");
}

// The program beside its package; null when either cannot be written.
SetupProgram TestPaths::ProgramWithPackage(const QString &folder, bool isUpdate)
{
    const char *version = isUpdate ? "9.1.1" : "9.1.0";
    PackageBuilder package = m_sandbox.NewPackage(folder, isUpdate, QLatin1String(version));
    package.AddFolder(QStringLiteral("autoload"));
    for (const QString &path : kPackagedPaths)
        package.AddFile(path, Content(path, version));
    return m_sandbox.ProgramWithPackage(package);
}

// Files of the root that are neither a whole packaged file (of either
// version, or its reference copy) nor a run's artefact.
QStringList TestPaths::StrangeFiles(const QString &root, const char *version)
{
    QStringList strange;
    const TreeSnapshot snapshot = SnapshotTree(root);
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        if (it.value() == QLatin1String("<folder>") || IsRunArtefact(it.key()))
            continue;
        const QString packaged = QString(it.key()).remove(QLatin1String("/wz_original"));
        if (!kPackagedPaths.contains(packaged)
            || (it.value() != Hash(Content(packaged, version)) && it.value() != Hash(Content(packaged, "9.1.0"))))
            strange << it.key();
    }
    return strange;
}

void TestPaths::unusualRoots_data()
{
    QTest::addColumn<QString>("root");  // relative to the test's folder; "<length>" pads it to that many units
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("installFailure");  // empty: the installation works
    QTest::addColumn<QString>("updateFailure");   // empty: the update works; "-": no update

    // Refusals before anything changes are the checks' own lines; failures of the run begin with "ERROR:".
    const QString writeTestFailure =
        QStringLiteral("Testing write access failed. Upate cancelled.\n\n"
                       "Unable to rename/access file '<R>bin\\win64\\setupRenameTest.exe'\n");
    const QString tooLong = QStringLiteral("The path is longer than 500 characters");
    QTest::newRow("blanks") << QStringLiteral("farm share/root with blanks") << 0 << QString() << QString();
    QTest::newRow("Latin-1") << QString::fromUtf8("F\xc3\xa5rm/R\xc3\xb6\xc3\xb6t_\xc3\xa9\xc3\xa0\xc3\xb1") << 0
                             << QString() << QString();
    // The write test's dummies go through 8-bit paths, which cannot carry
    // these characters: every update would fail, so the installation is refused.
    QTest::newRow("beyond Latin-1") << QString::fromUtf8(
        "\xe5\x86\x9c\xe5\x9c\xba/\xd1\x84\xd0\xb5\xd1\x80\xd0\xbc\xd0\xb0_\xf0\x9f\x90\x84")
                                    << 0 << writeTestFailure + GetErrorTextW(ERROR_INVALID_NAME).ToQString()
                                    << QStringLiteral("-");
    // Their dummies' 8-bit paths would be cut at 250 bytes.
    QTest::newRow("240 units, installed paths beyond 250")
        << QString() << 240 << writeTestFailure + GetErrorTextW(ERROR_FILENAME_EXCED_RANGE).ToQString()
        << QStringLiteral("-");
    QTest::newRow("260 units") << QString() << 260
                               << writeTestFailure + GetErrorTextW(ERROR_FILENAME_EXCED_RANGE).ToQString()
                               << QStringLiteral("-");
    QTest::newRow("480 units, installed paths beyond 500")
        << QString() << 480
        << tooLong + QStringLiteral(":\n '<R>bin\\win64\\wzClientconsole.exe' !\nNothing has been changed.\n Aborting!")
        << QStringLiteral("-");
    // Every installed path fits, but not the ".upd" name of the program file.
    QTest::newRow("470 units, moved-aside names beyond 500")
        << QString() << 470
        << tooLong
               + QStringLiteral(" once moved aside to its \".upd\" name:\n '<R>bin\\win64\\wzClientconsole.exe' !\n"
                                "Nothing has been changed.\n Aborting!")
        << QStringLiteral("-");
    QTest::newRow("510 units") << QString() << 510 << QStringLiteral("Unable to access directory '<R>' !")
                               << QStringLiteral("-");
}

void TestPaths::unusualRoots()
{
    QFETCH(QString, root);
    QFETCH(int, length);
    QFETCH(QString, installFailure);
    QFETCH(QString, updateFailure);

    const QString parent = Path(QStringLiteral("case%1").arg(++m_rootCount));
    root = length > 0 ? PathOfLength(parent, length) : parent + QLatin1Char('/') + root;
    QVERIFY(QDir().mkpath(root));
    QCOMPARE(root.size(), length > 0 ? length : root.size());
    // Where a path the 8-bit calls mangle ('?' for what Latin-1 lacks) would lead.
    const QString mangled = QString::fromLatin1(root.toLatin1());
    if (mangled != root)
        QVERIFY(QDir().mkpath(mangled + QLatin1String("/bin/lx64")) && QDir().mkpath(mangled + QLatin1String("/bin/win64")));
    const auto snapshotOutside = [&]() {
        TreeSnapshot snapshot = SnapshotTree(m_sandbox.Base());
        const QString rootPrefix = QDir(m_sandbox.Base()).relativeFilePath(root) + QLatin1Char('/');
        for (auto it = snapshot.begin(); it != snapshot.end();)
            it = it.key().startsWith(rootPrefix) ? snapshot.erase(it) : it + 1;
        return snapshot;
    };
    const TreeSnapshot before = snapshotOutside();
    const auto expectedText = [&](const QString &text) {
        return QString(text)
            .replace(QLatin1String("<R>"), WindowsFolder(root))
            .replace(QLatin1String("<F>"), WindowsPath(Path(QStringLiteral("install/files/"))))
            .toLatin1();
    };

    // A fresh installation empties the root, unless it is refused.
    const QString customerFile = root + QLatin1String("/customer.txt");
    QVERIFY(WriteTestFile(customerFile, "the customer's"));
    if (!installFailure.isEmpty()) {
        QStringList simulation = SetupProgram::ConsoleArguments(root);
        simulation << QStringLiteral("-simulate");
        const RunResult simulated = m_installer.Run(simulation);
        QCOMPARE(simulated.exitCode, 255);
        QVERIFY2(simulated.out.contains(expectedText(installFailure)), simulated.out.constData());
        QVERIFY2(!simulated.out.contains("Installation Done."), simulated.out.constData());
    }
    const RunResult installed = m_installer.RunConsole(root);
    if (installFailure.isEmpty()) {
        QVERIFY2(installed.exitCode == 0 && installed.out.endsWith("\nInstallation Done.\n"), installed.out.constData());
        QVERIFY(!QFileInfo::exists(customerFile));
    } else {
        QCOMPARE(installed.exitCode, 255);
        QVERIFY2(installed.out.contains(expectedText(installFailure)), installed.out.constData());
        QVERIFY2(!installed.out.contains("Installation Done."), installed.out.constData());
        QCOMPARE(ReadTestFile(customerFile), QByteArray("the customer's"));
        QVERIFY(QFile::remove(customerFile));
    }
    QStringList strange = StrangeFiles(root, "9.1.0");
    QVERIFY2(strange.isEmpty(), qPrintable(strange.join(QLatin1String(", "))));
    QCOMPARE(snapshotOutside(), before);

    if (updateFailure == QLatin1String("-"))
        return;
    const RunResult updated = m_updater.RunConsole(root);
    if (updateFailure.isEmpty()) {
        QVERIFY2(updated.exitCode == 0 && updated.out.endsWith("\nInstallation Done.\n"), updated.out.constData());
        for (const QString &path : kPackagedPaths)
            QCOMPARE(ReadTestFile(root + QLatin1Char('/') + path), Content(path, "9.1.1"));
    } else {
        QCOMPARE(updated.exitCode, 255);
        QVERIFY2(updated.out.contains(expectedText(updateFailure)), updated.out.constData());
    }
    strange = StrangeFiles(root, "9.1.1");
    QVERIFY2(strange.isEmpty(), qPrintable(strange.join(QLatin1String(", "))));
    QCOMPARE(snapshotOutside(), before);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
