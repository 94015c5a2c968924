// The folder a root's own path leads to: its identity, its resolved path and,
// for root, whether another account could lead the path elsewhere.

#include "platform/rootfolder.h"
#include "platform/win32.h"

#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestRootFolder : public QObject
{
    Q_OBJECT

private slots:
    void examine_data();
    void examine();
};

void TestRootFolder::examine_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("typed");    // relative to the base
    QTest::addColumn<QString>("resolved"); // relative to the base; empty: refused
    QTest::addColumn<QString>("unsafe");   // relative to the base: the step named when refused as unsafe
    QTest::addColumn<bool>("asRootOnly");

    QTest::newRow("folder") << "plain" << "farm" << "farm" << QString() << false;
    QTest::newRow("climb back") << "plain" << "farm/../other" << "other" << QString() << false;
    // A link to farm inside a world-writable sticky folder is followed and resolves to farm.
    QTest::newRow("administrator's link in a sticky folder") << "sticky" << "sticky/farm" << "farm" << QString()
                                                             << false;
    QTest::newRow("missing") << "plain" << "none" << QString() << QString() << false;
    // Under root, a world-writable folder without the sticky bit is refused and named as the
    // unsafe step. A link inside such a folder is refused at the link, before its target is
    // reached.
    QTest::newRow("folder every account may write") << "open" << "open/farm" << QString() << "open/farm" << true;
    QTest::newRow("folder beyond a link in one") << "open" << "open/link/x" << QString() << "open/link" << true;
}

void TestRootFolder::examine()
{
    QFETCH(QString, layout);
    QFETCH(QString, typed);
    QFETCH(QString, resolved);
    QFETCH(QString, unsafe);
    QFETCH(bool, asRootOnly);
    if (asRootOnly && ::geteuid() != 0)
        QSKIP("the safe rule holds for root only");
    QTemporaryDir dir;
    // Canonical, so that links in the temporary path itself cannot make resolvedPath differ from
    // base + resolved.
    const QString base = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(base + QLatin1String("farm")));
    QVERIFY(QDir().mkpath(base + QLatin1String("other")));
    if (layout == QLatin1String("sticky")) {
        QVERIFY(QDir().mkpath(base + layout));
        // 01777 is writable by all, with the sticky bit.
        QCOMPARE(::chmod(QFile::encodeName(base + layout).constData(), 01777), 0);
        QVERIFY(QFile::link(base + QLatin1String("farm"), base + QLatin1String("sticky/farm")));
    }
    if (layout == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(base + QLatin1String("open/farm")));
        QCOMPARE(::chmod(QFile::encodeName(base + layout).constData(), 0777), 0);
        // open/link leads back to base, and x is never created, so the refusal has to come at the
        // link.
        QVERIFY(QFile::link(base, base + QLatin1String("open/link")));
    }

    RootFolder folder;
    const bool examined = ExamineRootFolder(WindowsFolder(base + typed), &folder);

    QCOMPARE(examined, !resolved.isEmpty());
    // Compared in every row, so a successful examination must leave unsafeStep empty.
    QCOMPARE(folder.unsafeStep, unsafe.isEmpty() ? QString() : WindowsPath(base + unsafe));
    // A refusal as unsafe is reported as ERROR_CANT_ACCESS_FILE.
    if (!unsafe.isEmpty())
        QCOMPARE(GetLastError(), DWORD(ERROR_CANT_ACCESS_FILE));
    if (!examined)
        return;
    QCOMPARE(folder.resolvedPath, WindowsFolder(base + resolved));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(base + resolved).constData(), &info), 0);
    // The identity is the device and inode that stat reports for the resolved folder.
    QCOMPARE(folder.identity, (FolderIdentity{info.st_dev, info.st_ino}));
}

QTEST_GUILESS_MAIN(TestRootFolder)
#include "tst_rootfolder.moc"
