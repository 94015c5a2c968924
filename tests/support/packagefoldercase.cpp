/*
 * Runs one test case in two processes. The parent makes a temporary package folder, places this
 * test program in it and starts that copy with the case name and a marker variable; the child sees
 * the marker and runs the case there. The parent waits up to two minutes, fails the case with the
 * child's merged output unless the child ended normally with exit code 0, and turns a SKIP line in
 * that output into a skip of its own.
 */
#include "support/packagefoldercase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const char kChildVariable[] = "WZ_PACKAGE_FOLDER_CASE";
constexpr int kCaseTimeoutMs = 120000;

// A hard link keeps the child's own path (a symbolic link would resolve to
// the original); a copy is the fall-back.
bool PlaceProgram(const QString &program)
{
    const QString original = QCoreApplication::applicationFilePath();
    // link fails across file systems or where hard links are not supported, and then the program
    // is copied instead.
    return ::link(QFile::encodeName(original).constData(), QFile::encodeName(program).constData()) == 0
           || QFile::copy(original, program);
}

// The reason after "SKIP   : Test::function(row) " in the child's output;
// empty when the case ran to its end.
QByteArray SkipReason(const QByteArray &output)
{
    const QByteArray tag = QTest::currentDataTag() ? QByteArray(QTest::currentDataTag()) : QByteArray();
    // Example: for function installs with row "empty" the searched text is "::installs(empty) ";
    // without a row it is "::installs() ".
    const QByteArray skipped = QByteArray("::") + QTest::currentTestFunction() + '(' + tag + ") ";
    for (const QByteArray &line : output.split('\n')) {
        const int at = line.indexOf(skipped);
        // Both checks are needed: the prefix picks skip lines, and the tag picks this case's line
        // among them.
        if (line.startsWith("SKIP   : ") && at >= 0)
            return line.mid(at + skipped.size());
    }
    return QByteArray();
}

} // namespace

bool InPackageFolder()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

QString PackageFolder()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
}

void RunCaseInPackageFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // canonicalPath resolves links in the temporary path, so the child's PackageFolder, which is
    // also canonical, names the same folder.
    const QString folder = QDir(dir.path()).canonicalPath() + QLatin1String("/package");
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(PlaceProgram(program));

    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    // The QtTest command line selects a data row as function:tag.
    if (QTest::currentDataTag())
        testCase += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WZ_ROOT"));
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(dir.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {testCase});
    const bool ended = child.waitForFinished(kCaseTimeoutMs);
    // A child past its time is killed and reaped, so its output can still be read and the
    // temporary folder removed.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // QtTest exits with a nonzero code when a check fails, so a crash or any nonzero code fails
    // the case.
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed)
        qWarning().noquote() << "The case failed in its package folder:\n" << output;
    QVERIFY2(ended, "the case did not end in time");
    QVERIFY(passed);
    // A case skipped in the child never reached its check.
    const QByteArray skipped = SkipReason(output);
    // QSKIP leaves the case, which is why it is the last step.
    if (!skipped.isEmpty())
        QSKIP(skipped.constData());
}
