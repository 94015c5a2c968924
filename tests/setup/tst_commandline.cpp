/*
 * Checks ParseCommandLine against a table of argument lists, where each row gives the words after
 * the program name and the help, console and simulate flags and the root it expects. scan builds
 * an argv-style array with "wzSetup" in front of the row's words, so the words begin at index 1 as
 * in a real process. It then compares each field of the returned wzCommandLine with the row.
 */
#include "setup/commandline.h"

#include <QtTest>

#include <vector>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
};

void TestCommandLine::scan_data()
{
    // The words column holds only what follows the program name. The four further columns are the
    // expected fields, and none, a null QString, stands for "no root found".
    QTest::addColumn<QByteArrayList>("words");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("root");

    const QString none;
    QTest::newRow("no words") << QByteArrayList() << false << false << false << none;
    QTest::newRow("help") << QByteArrayList{"--help"} << true << false << false << none;
    // These rows expect --help to count in any letter case, but only as the first word. "help as a
    // later word" sets only console, and "-help" with one hyphen sets nothing.
    QTest::newRow("help in capitals") << QByteArrayList{"--HeLP"} << true << false << false << none;
    QTest::newRow("help as a later word") << QByteArrayList{"-console", "--help"} << false << true << false << none;
    QTest::newRow("help with one hyphen") << QByteArrayList{"-help"} << false << false << false << none;
    QTest::newRow("words in any case") << QByteArrayList{"-CONSOLE", "-WZROOT", "r", "-Simulate"} << false << true
                                       << true << QStringLiteral("r");
    // The word after -wzRoot becomes the root and is still scanned as a word of its own, so
    // "-console" taken as the root also sets console.
    QTest::newRow("root word is scanned too")
        << QByteArrayList{"-wzRoot", "-console"} << false << true << false << QStringLiteral("-console");
    QTest::newRow("root word -simulate")
        << QByteArrayList{"-wzRoot", "-simulate"} << false << false << true << QStringLiteral("-simulate");
    // A final -wzRoot with no word after it sets no root. In "last wzRoot with a word wins" it
    // also leaves the earlier root "a" in place.
    QTest::newRow("final wzRoot ignored") << QByteArrayList{"-console", "-wzRoot"} << false << true << false << none;
    QTest::newRow("last wzRoot wins") << QByteArrayList{"-wzRoot", "a", "-wzRoot", "b"} << false << false << false
                                      << QStringLiteral("b");
    QTest::newRow("last wzRoot with a word wins")
        << QByteArrayList{"-wzRoot", "a", "-wzRoot"} << false << false << false << QStringLiteral("a");
    QTest::newRow("wzRoot as root word")
        << QByteArrayList{"-wzRoot", "-wzRoot", "c"} << false << false << false << QStringLiteral("c");
    // The root's bytes are expected to come back as the same text read as UTF-8, not byte for byte
    // as Latin-1.
    QTest::newRow("root decoded as UTF-8")
        << QByteArrayList{"-wzroot", "/srv/f\xc3\xa4rm"} << false << false << false << QStringLiteral("/srv/f\u00e4rm");
    // Only exact words count: the rows expect nothing set by a bare name, an "=value" suffix, a
    // slash prefix or a longer word, and "x" after "-wzRootX" is no root.
    QTest::newRow("other words ignored") << QByteArrayList{"console", "-console=1", "/console", "-wzRootX", "x"}
                                         << false << false << false << none;
}

void TestCommandLine::scan()
{
    QFETCH(QByteArrayList, words);
    QFETCH(bool, help);
    QFETCH(bool, console);
    QFETCH(bool, simulate);
    QFETCH(QString, root);

    // The pointers point into words, which lives until the end of the case, so they stay valid
    // through the call.
    std::vector<const char *> argv{"wzSetup"};
    for (const QByteArray &word : qAsConst(words))
        argv.push_back(word.constData());
    const wzCommandLine commandLine = ParseCommandLine(static_cast<int>(argv.size()), argv.data());

    QCOMPARE(commandLine.help, help);
    QCOMPARE(commandLine.console, console);
    QCOMPARE(commandLine.simulate, simulate);
    QCOMPARE(commandLine.root, root);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
