/*
 * Checks how LocalHostNameOf turns a computer name into a host name, and that GetLocalHostName
 * gives one. A name is cut before its first dot unless it starts with that dot. An empty name, or
 * any casing of localhost, becomes NoHostNameSet_. Every result ends with a zero right after its
 * length.
 */
#include "setup/localsystem.h"

#include <QtTest>

class TestLocalSystem : public QObject
{
    Q_OBJECT

private slots:
    void hostNameOf_data();
    void hostNameOf();
    void localHostName();
};

void TestLocalSystem::hostNameOf_data()
{
    QTest::addColumn<QString>("computerName");
    QTest::addColumn<QByteArray>("hostName");

    QTest::newRow("plain") << QStringLiteral("RENDER01") << QByteArray("RENDER01");
    QTest::newRow("domain dropped") << QStringLiteral("render01.farm.example") << QByteArray("render01");
    QTest::newRow("leading dot kept") << QStringLiteral(".render") << QByteArray(".render");
    QTest::newRow("empty") << QString() << QByteArray("NoHostNameSet_");
    QTest::newRow("localhost") << QStringLiteral("LocalHost") << QByteArray("NoHostNameSet_");
    QTest::newRow("localhost with domain") << QStringLiteral("localhost.localdomain")
                                           << QByteArray("NoHostNameSet_");
    // Each character keeps only its low byte: U+00E4 gives 0xE4 and U+0141 gives 0x41.
    QTest::newRow("low bytes only") << QStringLiteral("R\u00e4\u0141") << QByteArray("R\xe4\x41");
    // 600 characters come back as 499, which leaves room in CFixedString<500> for the terminating
    // zero checked below.
    QTest::newRow("cut at 499") << QString(600, QLatin1Char('h')) << QByteArray(499, 'h');
}

void TestLocalSystem::hostNameOf()
{
    QFETCH(QString, computerName);
    QFETCH(QByteArray, hostName);

    const CFixedString<500> name = LocalHostNameOf(computerName);
    QCOMPARE(QByteArray(name.text, name.length), hostName);
    QCOMPARE(int(name.text[name.length]), 0);
}

// This host gives its NetBIOS name; it is never empty here.
void TestLocalSystem::localHostName()
{
    const CFixedString<500> name = GetLocalHostName();
    QVERIFY(name.length > 0);
    QVERIFY(std::strchr(name.text, '.') == nullptr);
}

QTEST_GUILESS_MAIN(TestLocalSystem)
#include "tst_localsystem.moc"
