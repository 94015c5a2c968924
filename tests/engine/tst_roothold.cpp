// The hold on a run's root: a front end holds it from its first change to the
// root through RunUpdate, which keeps that hold and otherwise holds the root
// for its own length only; a root that another process locks is refused.

#include "engine/roothold.h"
#include "support/enginefixture.h"
#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether another process (another open folder, as far as flock goes) could
// take the root's lock now.
bool LockIsFree(const QString &root)
{
    const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool free = ::flock(folder, LOCK_EX | LOCK_NB) == 0;
    ::close(folder);
    return free;
}

bool MakeInstallation(const QString &root, const QByteArray &version)
{
    return WriteTestFile(root + QLatin1String("sub/cfg_global/globalconfig.ini"), "[global]\n")
           && WriteTestFile(root + QLatin1String("sub/version.info"), version);
}

} // namespace

class TestRootHold : public QObject
{
    Q_OBJECT

private slots:
    void runHoldsForItsLength();
    void runKeepsTheCallersHold();
    void lockedRootIsRefused();
    void secondRootIsRefused();
    void readingTheHeldRootKeepsTheHold();
    void readingAnotherRootWhileHoldingReadsNothing();
    void consoleCheckHoldsThroughTheRun();
    void consoleCheckOfLockedRootEmptiesNothing();
};

void TestRootHold::runHoldsForItsLength()
{
    EngineFixture fixture;
    QVERIFY(fixture.Run());
    QVERIFY(!fixture.engine->HoldsRoot());
    QVERIFY(LockIsFree(fixture.root()));
}

void TestRootHold::runKeepsTheCallersHold()
{
    EngineFixture fixture;
    {
        wzRootHold hold(*fixture.engine);
        QString refusal;
        QVERIFY(hold.Take(WindowsFolder(fixture.root()), &refusal));
        QVERIFY(!LockIsFree(fixture.root()));
        QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));
        QVERIFY(fixture.engine->HoldsRoot());
        QVERIFY(!LockIsFree(fixture.root()));
        // A nested hold on the same root takes nothing and releases nothing.
        {
            wzRootHold nested(*fixture.engine);
            QVERIFY(nested.Take(WindowsFolder(fixture.root()), &refusal));
        }
        QVERIFY(!LockIsFree(fixture.root()));
    }
    QVERIFY(!fixture.engine->HoldsRoot());
    QVERIFY(LockIsFree(fixture.root()));
}

void TestRootHold::lockedRootIsRefused()
{
    EngineFixture fixture;
    const int folder = ::open(QFile::encodeName(fixture.root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    QCOMPARE(::flock(folder, LOCK_EX | LOCK_NB), 0);

    wzRootHold hold(*fixture.engine);
    QString refusal;
    QVERIFY(!hold.Take(WindowsFolder(fixture.root()), &refusal));
    QVERIFY2(refusal.contains(WindowsFolder(fixture.root())), qPrintable(refusal));
    QVERIFY(!fixture.engine->HoldsRoot());
    QVERIFY(!fixture.Run());
    QVERIFY(fixture.lines.isEmpty());
    ::close(folder);
}

// The layer is confined to one root at a time; a second hold must not end
// the first one's.
void TestRootHold::secondRootIsRefused()
{
    EngineFixture fixture;
    EngineFixture other(QStringLiteral("other"));
    wzRootHold hold(*fixture.engine);
    QString refusal;
    QVERIFY(hold.Take(WindowsFolder(fixture.root()), &refusal));
    QVERIFY(!fixture.engine->HoldRoot(WindowsFolder(other.root()), &refusal));
    QVERIFY(!refusal.isEmpty());
    QVERIFY(!LockIsFree(fixture.root()));
    QVERIFY(LockIsFree(other.root()));
}

// The window reads the installed state whenever its root field changes; the
// reading must not end the confinement and lock of a hold on that root.
void TestRootHold::readingTheHeldRootKeepsTheHold()
{
    EngineFixture fixture;
    QVERIFY(MakeInstallation(fixture.root(), "9.1.0\n"));
    wzRootHold hold(*fixture.engine);
    QString refusal;
    QVERIFY(hold.Take(WindowsFolder(fixture.root()), &refusal));

    fixture.engine->ReadInstalledState(WindowsFolder(fixture.root()));

    QCOMPARE(fixture.engine->installedVersion, QStringLiteral("9.1.0"));
    QVERIFY(!LockIsFree(fixture.root()));
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));
    QVERIFY(!LockIsFree(fixture.root()));
}

// Confining the layer to the other root would take the held root's
// confinement and lock away; the other root is read not at all instead.
void TestRootHold::readingAnotherRootWhileHoldingReadsNothing()
{
    EngineFixture fixture;
    EngineFixture other(QStringLiteral("other"));
    QVERIFY(MakeInstallation(other.root(), "9.2.0\n"));
    wzRootHold hold(*fixture.engine);
    QString refusal;
    QVERIFY(hold.Take(WindowsFolder(fixture.root()), &refusal));

    fixture.engine->ReadInstalledState(WindowsFolder(other.root()));

    QVERIFY(fixture.engine->installedVersion.isEmpty());
    QVERIFY(!LockIsFree(fixture.root()));
    QVERIFY(LockIsFree(other.root()));
}

// The console empties a fresh installation's root in its check: the root is
// held from there to the run's end, and released with the engine.
void TestRootHold::consoleCheckHoldsThroughTheRun()
{
    EngineFixture fixture;
    QVERIFY(WriteTestFile(fixture.root() + QLatin1String("notes.txt"), "customer's"));
    QVERIFY(fixture.engine->CheckConsoleTarget());
    QVERIFY(!QFileInfo::exists(fixture.root() + QLatin1String("notes.txt")));
    QVERIFY(!LockIsFree(fixture.root()));
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));
    QVERIFY(!LockIsFree(fixture.root()));
    fixture.engine.reset();
    QVERIFY(LockIsFree(fixture.root()));
}

void TestRootHold::consoleCheckOfLockedRootEmptiesNothing()
{
    EngineFixture fixture;
    QVERIFY(WriteTestFile(fixture.root() + QLatin1String("notes.txt"), "customer's"));
    const int folder = ::open(QFile::encodeName(fixture.root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    QCOMPARE(::flock(folder, LOCK_EX | LOCK_NB), 0);

    QVERIFY(!fixture.engine->CheckConsoleTarget());
    ::close(folder);
    QCOMPARE(ReadTestFile(fixture.root() + QLatin1String("notes.txt")), QByteArray("customer's"));
    QVERIFY(!fixture.engine->HoldsRoot());
}

QTEST_GUILESS_MAIN(TestRootHold)
#include "tst_roothold.moc"
