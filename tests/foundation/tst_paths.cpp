/*
 * Tests the path helpers: separator conversion, parent folder and file name, share-root detection,
 * and the long "\\?\" form with its length limit. The _data functions feed rows, and each test
 * compares the helpers' results with the expected strings. longPathForm checks the in-place
 * ToLongPath and the copying LongPathOf against the same expected string. longPathFormMustFit
 * checks that ToWidePath refuses paths over the limit with ERROR_FILENAME_EXCED_RANGE.
 */
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QtTest>

namespace {

// A path of the given length: the start, then "\dir" components, then 'x'.
QString PathOfLength(const QString &start, int length)
{
    // A "\dir" is appended only while it still fits whole, and 'x' fills the rest. For "C:" and 9
    // this gives "C:\dir" (6 units) and then "xxx": "C:\dirxxx".
    QString path = start;
    while (path.size() + 4 <= length)
        path += QStringLiteral("\\dir");
    return path + QString(length - path.size(), QLatin1Char('x'));
}

} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void toNativeSeparators();
    void convertSlashes_data();
    void convertSlashes();
    void parentFolder_data();
    void parentFolder();
    void fileNameOf_data();
    void fileNameOf();
    void isShareRoot_data();
    void isShareRoot();
    void copyWithBackslashes();
    void longPathForm_data();
    void longPathForm();
    void longPathFormMustFit_data();
    void longPathFormMustFit();
};

void TestPaths::toNativeSeparators()
{
    // Forward slashes and backslashes both become backslashes, and the other characters stay.
    QCOMPARE(ToNativeSeparators(QStringLiteral("C:/dir/sub\\file.txt")), QStringLiteral("C:\\dir\\sub\\file.txt"));
}

void TestPaths::convertSlashes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("converted");
    // Kinds 2 and 3 give forward slashes. Kinds 0, 1 (kWindowsSlashes) and 4 give backslashes.
    QTest::newRow("kind 2") << "a\\b\\c" << 2 << "a/b/c";
    QTest::newRow("kind 3") << "a\\b/c" << 3 << "a/b/c";
    QTest::newRow("kind 0") << "a/b" << 0 << "a\\b";
    QTest::newRow("kind 1") << "a/b\\c" << int(kWindowsSlashes) << "a\\b\\c";
    QTest::newRow("kind 4") << "a/b" << 4 << "a\\b";
}

void TestPaths::convertSlashes()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QString, converted);
    QCOMPARE(ConvertSlashes(path, kind), converted);
}

void TestPaths::parentFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    // The parent keeps its trailing separator. A folder path with a trailing separator goes up one
    // more level.
    QTest::newRow("file") << "C:\\dir\\file.txt" << "C:\\dir\\";
    QTest::newRow("folder with separator") << "C:\\dir\\sub\\" << "C:\\dir\\";
    QTest::newRow("folder on drive") << "C:\\dir" << "C:\\";
    // A drive root and a bare name both have an empty parent.
    QTest::newRow("drive") << "C:\\" << "";
    QTest::newRow("bare name") << "file.txt" << "";
    QTest::newRow("share folder") << "\\\\server\\share\\dir" << "\\\\server\\share\\";
    // Here the result has no trailing separator: "\\server\share\" gives "\\server\share".
    QTest::newRow("share with separator") << "\\\\server\\share\\" << "\\\\server\\share";
    QTest::newRow("server") << "\\\\server" << "\\\\";
    QTest::newRow("deep share file") << "\\\\server\\share\\a\\b.txt" << "\\\\server\\share\\a\\";
    QTest::newRow("host folder") << "\\srv\\farm\\bin" << "\\srv\\farm\\";
    // A two-character path comes back unchanged.
    QTest::newRow("two characters") << "C:" << "C:";
}

void TestPaths::parentFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, parent);
    QCOMPARE(ParentFolder(path), parent);

    // The CFixedString<250> overload must agree with the QString one. The rows are ASCII, so the
    // Latin-1 round trip keeps them intact.
    const CFixedString<250> fixedParent = ParentFolder(CFixedString<250>(path.toLatin1().constData()));
    QCOMPARE(QString::fromLatin1(fixedParent.text, fixedParent.length), parent);
}

void TestPaths::fileNameOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("file") << "C:\\dir\\file.txt" << "file.txt";
    QTest::newRow("folder with separator") << "C:\\dir\\" << "";
    // A separator at index 0 or 1 does not split the path, so the whole string comes back as the
    // name.
    QTest::newRow("separator first") << "\\file" << "\\file";
    QTest::newRow("separator second") << "C\\file" << "C\\file";
    QTest::newRow("no separator") << "file.txt" << "file.txt";
    QTest::newRow("share file") << "\\\\server\\share\\a.txt" << "a.txt";
}

void TestPaths::fileNameOf()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(FileNameOf(path), name);
}

void TestPaths::isShareRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shareRoot");
    QTest::newRow("server") << "\\\\server" << true;
    QTest::newRow("share") << "\\\\server\\share" << true;
    QTest::newRow("share with separator") << "\\\\server\\share\\" << true;
    QTest::newRow("share folder") << "\\\\server\\share\\dir" << false;
    QTest::newRow("drive folder") << "C:\\dir" << false;
    // "C:\" is counted as a share root, while "C:\dir" is not.
    QTest::newRow("short") << "C:\\" << true;
    QTest::newRow("forward slashes") << "//server/share/" << true;
    QTest::newRow("forward slashes, folder") << "//server/share/dir" << false;
    // A single leading separator never makes a share root, with or without a trailing separator.
    QTest::newRow("one leading separator") << "\\srv\\farm\\" << false;
    QTest::newRow("one leading separator, two parts") << "\\srv\\farm" << false;
    QTest::newRow("relative") << "srv\\farm\\" << false;
}

void TestPaths::isShareRoot()
{
    QFETCH(QString, path);
    QFETCH(bool, shareRoot);
    QCOMPARE(IsShareRoot(path), shareRoot);
}

void TestPaths::copyWithBackslashes()
{
    CWidePath path(QStringLiteral("C:/dir/file.txt"));
    // A non-zero reserved is set so the test can show that the copy does not keep it.
    path.reserved = 7;
    const CWidePath copy = CopyWithBackslashes(path);
    QCOMPARE(copy.ToQString(), QStringLiteral("C:\\dir\\file.txt"));
    QCOMPARE(int(copy.reserved), 0);
}

void TestPaths::longPathForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("longPath");
    // 260 units is over the threshold. The "249" and "250" rows show that the prefix is added from
    // 250 units on.
    const QString drivePath = PathOfLength(QStringLiteral("C:"), 260);
    const QString sharePath = PathOfLength(QStringLiteral("\\\\srv\\share"), 260);
    const QString prefixed = PathOfLength(QStringLiteral("\\\\?\\C:"), 260);
    const QString shortPath = PathOfLength(QStringLiteral("C:"), 249);
    const QString slashPath = PathOfLength(QStringLiteral("C:/a/b"), 260);
    QTest::newRow("drive, 260") << drivePath << QStringLiteral("\\\\?\\") + drivePath;
    // A share gets "\\?\UNC" in place of its first backslash: "\\srv\share..." becomes
    // "\\?\UNC\srv\share...".
    QTest::newRow("share, 260") << sharePath << QStringLiteral("\\\\?\\UNC") + sharePath.mid(1);
    QTest::newRow("prefixed, 260") << prefixed << prefixed;
    QTest::newRow("249") << shortPath << shortPath;
    QTest::newRow("250") << PathOfLength(QStringLiteral("C:"), 250)
                         << QStringLiteral("\\\\?\\") + PathOfLength(QStringLiteral("C:"), 250);
    // The forward slashes are also turned into backslashes when the prefix is added.
    QTest::newRow("forward slashes") << slashPath
                                     << QStringLiteral("\\\\?\\")
                                            + QString(slashPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

void TestPaths::longPathForm()
{
    QFETCH(QString, path);
    QFETCH(QString, longPath);
    const CWidePath source(path);

    CWidePath inPlace(source);
    ToLongPath(inPlace);
    QCOMPARE(inPlace.ToQString(), longPath);

    CWidePath target;
    // LongPathOf returns the target's own buffer.
    QCOMPARE(LongPathOf(target, source), static_cast<const WCHAR *>(target.text));
    QCOMPARE(target.ToQString(), longPath);
    // The target is NUL-terminated right after its length.
    QCOMPARE(int(target.text[target.length]), 0);
}

void TestPaths::longPathFormMustFit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<bool>("fits");
    // Without the long form, 500 units fit and 501 do not.
    QTest::newRow("501 units") << PathOfLength(QStringLiteral("\\srv"), 501) << false << false;
    QTest::newRow("500 units as they are") << PathOfLength(QStringLiteral("\\srv"), 500) << false << true;
    // The long-path prefix does not count against the limit.
    QTest::newRow("497 units in long form") << PathOfLength(QStringLiteral("\\srv"), 497) << true << true;
    QTest::newRow("500 units in long form") << PathOfLength(QStringLiteral("\\srv"), 500) << true << true;
    QTest::newRow("501 units in long form") << PathOfLength(QStringLiteral("\\srv"), 501) << true << false;
    QTest::newRow("share, 500 units in long form")
        << PathOfLength(QStringLiteral("\\\\srv\\share"), 500) << true << true;
    QTest::newRow("share, 501 units in long form")
        << PathOfLength(QStringLiteral("\\\\srv\\share"), 501) << true << false;
    // A path that already has the 4-unit prefix fits up to 504 units, that is 500 plus the prefix.
    QTest::newRow("prefixed, 504 units") << PathOfLength(QStringLiteral("\\\\?\\\\srv"), 504) << true << true;
    QTest::newRow("prefixed, 505 units") << PathOfLength(QStringLiteral("\\\\?\\\\srv"), 505) << true << false;
}

void TestPaths::longPathFormMustFit()
{
    QFETCH(QString, path);
    QFETCH(bool, longForm);
    QFETCH(bool, fits);
    // Clearing the error first means the check below only passes if ToWidePath itself set
    // ERROR_FILENAME_EXCED_RANGE.
    SetLastError(ERROR_SUCCESS);
    CWidePath widePath;
    QCOMPARE(ToWidePath(path, widePath, longForm), fits);
    if (!fits) {
        QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    CWidePath expected(path);
    if (longForm)
        ToLongPath(expected);
    QCOMPARE(widePath.ToQString(), expected.ToQString());
    // After the first 4 units, the original path must survive at the end of the result, whether or
    // not a prefix was added.
    QVERIFY(widePath.ToQString().endsWith(path.mid(4)));
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
