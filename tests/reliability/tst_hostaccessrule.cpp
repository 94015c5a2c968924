// Above the layer nothing opens, creates, stats, lists or renames a host path
// itself: every such access goes through the layer's calls, which keep a run
// inside its confined root. This test reads the program's own sources and
// fails on a call of Qt's or the C library's file functions on a path, or on
// a host path handed out, anywhere outside platform/; the window's folder
// dialog is the one place that needs a folder of this host. The layer's calls
// come from platform/win32.h alone, as the system header would bring them.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The folders above the layer.
const char *const kCheckedFolders[] = {"foundation", "engine", "setup", "style"};

struct ForbiddenUse
{
    const char *name;
    const char *pattern;
};

// A call with a '.', '->' or a class name before it is a method of some other
// object (a QString's remove, a QFile opened on a descriptor).
const char kFree[] = "(?:^|[^\\w.>:])";

const ForbiddenUse kForbiddenUses[] = {
    {"Qt file class on a path",
     "\\b(QFileInfo|QSaveFile|QTemporaryFile|QTemporaryDir|QDirIterator|QLockFile|QStorageInfo|QFileSystemWatcher)\\b"},
    {"QDir on the file system", "\\bQDir\\b(?!::(toNativeSeparators|fromNativeSeparators|separator)\\b)"},
    {"QFile on a path", "\\bQFile\\s*(\\w+\\s*)?[({](?!\\s*[)}])"},
    {"QFile's static file calls",
     "\\bQFile::(exists|remove|rename|copy|link|symLinkTarget|setPermissions|permissions|resize|moveToTrash)\\b"},
    {"a file device named by a path", "\\bsetFileName\\s*\\("},
    {"C library file call",
     "(?:std)?(?:::)?\\b(fopen|freopen|open|openat|creat|stat|lstat|fstatat|statx|opendir|scandir|unlink|unlinkat|"
     "rename|renameat|renameat2|mkdir|mkdirat|rmdir|access|faccessat|realpath|chmod|fchmodat|chown|lchown|truncate|"
     "utime|utimes|utimensat|link|linkat|symlink|symlinkat|readlink|readlinkat|_wfopen|_wopen)\\s*\\("},
    {"C++ file stream or file system", "\\bstd::(ifstream|ofstream|fstream|filesystem)\\b"},
    {"a host path handed out", "\\bHostPath\\s*\\("},
};

struct Exemption
{
    const char *file;
    const char *use;
};

// The folder dialog shows the folders of this host; the console is a device,
// no file (and never attached here).
const Exemption kExemptions[] = {{"setup/settingspage.cpp", "a host path handed out"},
                                 {"setup/consoleattach.cpp", "C library file call"}};

bool IsExempt(const QString &file, const char *use)
{
    for (const Exemption &exemption : kExemptions) {
        if (file == QLatin1String(exemption.file) && qstrcmp(use, exemption.use) == 0)
            return true;
    }
    return false;
}

// Code without comments and string literals, line by line.
QStringList CodeLines(const QString &source)
{
    QString code = source;
    code.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QStringList lines = code.split(QLatin1Char('\n'));
    const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'"));
    for (QString &line : lines) {
        line.replace(literal, QStringLiteral("\"\""));
        const int comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0)
            line.truncate(comment);
    }
    return lines;
}

QRegularExpression PatternOf(const ForbiddenUse &use)
{
    const QString pattern = QLatin1String(use.pattern);
    // Free calls must not be methods of another object.
    const bool freeCall = qstrcmp(use.name, "C library file call") == 0;
    return QRegularExpression(freeCall ? QLatin1String(kFree) + pattern : pattern);
}

// Any header of the layer but the one that stands for the system's.
QStringList LayerHeaders(const QString &file, const QString &source)
{
    static const QRegularExpression header(QStringLiteral("^\\s*#\\s*include\\s*\"platform/(?!win32\\.h\")"));
    QStringList found;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        if (header.match(lines.at(index)).hasMatch())
            found << QStringLiteral("%1:%2: a layer header: %3").arg(file).arg(index + 1).arg(lines.at(index));
    }
    return found;
}

// "file:line: use: code" for every forbidden use in the source.
QStringList Violations(const QString &file, const QString &source)
{
    QStringList found = LayerHeaders(file, source);
    const QStringList lines = CodeLines(source);
    for (const ForbiddenUse &use : kForbiddenUses) {
        if (IsExempt(file, use.name))
            continue;
        const QRegularExpression pattern = PatternOf(use);
        for (int index = 0; index < lines.size(); ++index) {
            if (pattern.match(lines.at(index)).hasMatch())
                found << QStringLiteral("%1:%2: %3: %4")
                             .arg(file)
                             .arg(index + 1)
                             .arg(QLatin1String(use.name), lines.at(index).trimmed());
        }
    }
    return found;
}

} // namespace

class TestHostAccessRule : public QObject
{
    Q_OBJECT

private slots:
    void recognisesHostAccess_data();
    void recognisesHostAccess();
    void sourcesAboveTheLayer_data();
    void sourcesAboveTheLayer();
};

// The check itself: what it must find and what it must let pass.
void TestHostAccessRule::recognisesHostAccess_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("forbidden");

    QTest::newRow("QFile on a path") << "QFile file(HostPath(path));" << true;
    QTest::newRow("QFile on a path, braces") << "QFile file{path};" << true;
    QTest::newRow("a temporary QFile on a path") << "if (QFile(path).open(QIODevice::ReadOnly))" << true;
    QTest::newRow("QFile's exists") << "return QFile::exists(path);" << true;
    QTest::newRow("QFileInfo") << "const QFileInfo info(path);" << true;
    QTest::newRow("QSaveFile") << "QSaveFile file(path);" << true;
    QTest::newRow("QDir") << "QDir(path).removeRecursively();" << true;
    QTest::newRow("setFileName") << "file.setFileName(path);" << true;
    QTest::newRow("fopen") << "std::FILE *stream = std::fopen(name, \"rb\");" << true;
    QTest::newRow("POSIX open") << "const int fd = ::open(name, O_RDONLY);" << true;
    QTest::newRow("rename") << "rename(from, to);" << true;
    QTest::newRow("stat") << "if (stat(name, &info) == 0)" << true;
    QTest::newRow("ifstream") << "std::ifstream in(name);" << true;
    QTest::newRow("a host path") << "dialog.setDirectory(HostPath(root));" << true;
    QTest::newRow("a header of the layer") << "#include \"platform/hostpath.h\"" << true;

    QTest::newRow("QFile on a descriptor") << "QFile file;\nfile.open(fd, QIODevice::ReadOnly);" << false;
    QTest::newRow("a QString's remove") << "line.remove(QLatin1Char('\\r'));" << false;
    QTest::newRow("the layer's calls") << "MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);" << false;
    QTest::newRow("native separators") << "return QDir::toNativeSeparators(path);" << false;
    QTest::newRow("a stream on a descriptor") << "Stream stream(::fdopen(fd, \"wb\"));" << false;
    QTest::newRow("the canonical package folder") << "CanonicalHostPath(folder)" << false;
    QTest::newRow("in a comment") << "// QFile::exists(path) would follow a link" << false;
    QTest::newRow("in a text") << "text = \"rename(a, b)\";" << false;
    QTest::newRow("the layer's Win32 header") << "#include \"platform/win32.h\"" << false;
}

void TestHostAccessRule::recognisesHostAccess()
{
    QFETCH(QString, code);
    QFETCH(bool, forbidden);
    QCOMPARE(!Violations(QStringLiteral("engine/example.cpp"), code).isEmpty(), forbidden);
}

void TestHostAccessRule::sourcesAboveTheLayer_data()
{
    QTest::addColumn<QString>("file");
    const QString sourceDir = QProcessEnvironment::systemEnvironment().value(QStringLiteral("WZ_SOURCE_DIR"));
    QVERIFY2(!sourceDir.isEmpty(), "WZ_SOURCE_DIR names no source folder");
    for (const char *folder : kCheckedFolders) {
        QDirIterator files(sourceDir + QLatin1Char('/') + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = QDir(sourceDir).relativeFilePath(path);
            QTest::newRow(qPrintable(relative)) << relative;
        }
    }
}

void TestHostAccessRule::sourcesAboveTheLayer()
{
    QFETCH(QString, file);
    const QString sourceDir = QProcessEnvironment::systemEnvironment().value(QStringLiteral("WZ_SOURCE_DIR"));
    QFile source(sourceDir + QLatin1Char('/') + file);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QStringList found = Violations(file, QString::fromUtf8(source.readAll()));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestHostAccessRule)
#include "tst_hostaccessrule.moc"
