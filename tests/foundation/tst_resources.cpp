/*
 * Checks the embedded Qt resources registered by RegisterResources. The pictures must decode as
 * PNG with the given size, and those marked with alpha must have an alpha channel. The agreement
 * page must be HTML that uses only a few plain tags. Every listed resource must be stored
 * uncompressed.
 */
#include "foundation/resources.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void userAgreement();
    void storedUncompressed_data();
    void storedUncompressed();
};

void TestResources::initTestCase()
{
    // Runs once before all tests, because the ":/" paths resolve only after registration.
    RegisterResources();
}

void TestResources::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("start page") << ":/page_start.png" << QSize(1024, 600) << true;
    QTest::newRow("logo") << ":/Vantreo_Logo.png" << QSize(100, 128) << true;
    QTest::newRow("stamp") << ":/stamp_20years.png" << QSize(100, 100) << true;
    QTest::newRow("footer") << ":/footer.png" << QSize(1024, 100) << false;
}

void TestResources::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QImageReader reader(path);
    // format() reads the data itself, so this checks the content is PNG and not just the file
    // name.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // For the footer row alpha is not checked; it is neither required nor forbidden.
    if (alpha)
        QVERIFY(image.hasAlphaChannel());
}

void TestResources::userAgreement()
{
    QFile file(QStringLiteral(":/internal_files/ReleaseInfos/EULA.htm"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    QVERIFY(page.trimmed().startsWith(QStringLiteral("<html>")));
    QVERIFY(page.trimmed().endsWith(QStringLiteral("</html>")));
    QVERIFY(page.contains(QStringLiteral("Vantreo")));

    const QSet<QString> allowed{QStringLiteral("html"), QStringLiteral("body"), QStringLiteral("b"),
                                QStringLiteral("br")};
    // Captures the name after "<" with an optional "/" and spaces between, so opening and closing
    // tags are both checked.
    const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*([A-Za-z0-9]+)"));
    QRegularExpressionMatchIterator matches = tag.globalMatch(page);
    // The page must contain at least one tag, so the loop below cannot pass with nothing to check.
    QVERIFY(matches.hasNext());
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1).toLower();
        QVERIFY2(allowed.contains(name), qPrintable(name));
    }
}

void TestResources::storedUncompressed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("start page") << ":/page_start.png";
    QTest::newRow("logo") << ":/Vantreo_Logo.png";
    QTest::newRow("stamp") << ":/stamp_20years.png";
    QTest::newRow("footer") << ":/footer.png";
    QTest::newRow("agreement") << ":/internal_files/ReleaseInfos/EULA.htm";
}

void TestResources::storedUncompressed()
{
    QFETCH(QString, path);
    const QResource resource(path);
    QVERIFY(resource.isValid());
    // Only NoCompression passes; a resource compressed with any algorithm fails.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
