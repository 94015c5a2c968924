// Builds the fuzz target of Init (tests/fuzz, with clang and libFuzzer) and
// runs it for a bounded number of inputs, starting from the seed corpus of
// real descriptions, with their tokens as dictionary: no crash, no hang, no
// sanitizer report, no file written or deleted (the target aborts on that).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kBuildTimeoutMs = 480000;
constexpr int kFuzzTimeoutMs = 240000;
const char kRuns[] = "-runs=20000";
const char kMaxSeconds[] = "-max_total_time=90";

struct Result
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

Result Run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished)
        process.kill();
    process.waitForFinished();
    result.exitCode = process.exitCode();
    result.output = process.readAll();
    return result;
}

QByteArray Tail(const QByteArray &output, int lines = 40)
{
    QList<QByteArray> all = output.split('\n');
    return all.mid(qMax(0, all.size() - lines)).join('\n');
}

// The inputs are written once per run: a file system in memory keeps that
// from waiting for the disk.
std::unique_ptr<QTemporaryDir> WorkFolder()
{
    const QString memory = QStringLiteral("/dev/shm");
    if (QFileInfo(memory).isDir() && QFileInfo(memory).isWritable()) {
        auto folder = std::make_unique<QTemporaryDir>(memory + QLatin1String("/wzfuzz-XXXXXX"));
        if (folder->isValid())
            return folder;
    }
    return std::make_unique<QTemporaryDir>();
}

} // namespace

class TestFuzzInit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boundedRunFindsNothing();

private:
    QString m_sourceFolder;
    QString m_target;
};

void TestFuzzInit::initTestCase()
{
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("clang++"));
    if (compiler.isEmpty())
        QSKIP("clang++ is not installed, and libFuzzer needs it (tools/install-deps installs clang)");
    m_sourceFolder = qEnvironmentVariable("WZ_SOURCE_DIR");
    QVERIFY2(!m_sourceFolder.isEmpty(), "WZ_SOURCE_DIR is not set; run the test through ctest");

    const QString buildFolder = QCoreApplication::applicationDirPath() + QLatin1String("/fuzz-build");
    const Result configured =
        Run(QStringLiteral("cmake"),
            {QStringLiteral("-S"), m_sourceFolder + QLatin1String("/tests/fuzz"), QStringLiteral("-B"), buildFolder,
             QStringLiteral("-G"), QStringLiteral("Ninja"), QStringLiteral("-DCMAKE_BUILD_TYPE=RelWithDebInfo"),
             QStringLiteral("-DCMAKE_CXX_COMPILER=") + compiler},
            kBuildTimeoutMs);
    QVERIFY2(configured.finished && configured.exitCode == 0, Tail(configured.output).constData());
    const Result built = Run(QStringLiteral("cmake"), {QStringLiteral("--build"), buildFolder}, kBuildTimeoutMs);
    QVERIFY2(built.finished && built.exitCode == 0, Tail(built.output).constData());
    m_target = buildFolder + QLatin1String("/fuzz_init");
}

void TestFuzzInit::boundedRunFindsNothing()
{
    // The target takes its package folder from its own place.
    const std::unique_ptr<QTemporaryDir> work = WorkFolder();
    QVERIFY(work->isValid());
    const QString base = work->path();
    const QString program = base + QLatin1String("/pkg/fuzz_init");
    QVERIFY(QDir().mkpath(base + QLatin1String("/pkg")));
    QVERIFY(QDir().mkpath(base + QLatin1String("/corpus")));
    QVERIFY(QDir().mkpath(base + QLatin1String("/artifacts")));
    QVERIFY(QFile::copy(m_target, program));

    // The target works in a folder of its own, so every path is absolute.
    const Result fuzzed = Run(program,
                              {QLatin1String(kRuns), QLatin1String(kMaxSeconds), QStringLiteral("-timeout=10"),
                               QStringLiteral("-print_final_stats=1"),
                               QStringLiteral("-dict=") + m_sourceFolder + QLatin1String("/tests/fuzz/wzs.dict"),
                               QStringLiteral("-artifact_prefix=") + base + QLatin1String("/artifacts/"),
                               base + QLatin1String("/corpus"), m_sourceFolder + QLatin1String("/tests/fuzz/corpus")},
                              kFuzzTimeoutMs);
    QVERIFY2(fuzzed.finished, "the fuzz run did not end in time");
    QVERIFY2(fuzzed.exitCode == 0, Tail(fuzzed.output).constData());
    QVERIFY2(fuzzed.output.contains("Done "), Tail(fuzzed.output).constData());
    QCOMPARE(QDir(base + QLatin1String("/artifacts")).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestFuzzInit)
#include "tst_fuzzinit.moc"
