/*
 * Tests what constructing wzStyle does to the application and what its meta-object shows. The
 * tests check the application palette against ProgramPalette's entries in all three colour groups,
 * that the tool-tip roles keep their platform values, that standardPalette and wzBuildPalette
 * agree, and the theme flags, search colour and global strut. They also check that Fusion is the
 * base style with wzStyle as its proxy, and that there are three standardIcon slot entries
 * callable by name. initTestCase records the platform palette and checks that the dark flag is
 * false before the style exists, so the later tests see the changes the constructor made.
 */
#include "style/wzstyle.h"
#include "support/programpalette.h"

#include <QApplication>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QPointer>
#include <QtTest>

// The parameter type as the style's meta-object names it.
using StandardPixmap = QStyle::StandardPixmap;

// Lets QPalette::ColorRole be a QTest column type.
Q_DECLARE_METATYPE(QPalette::ColorRole)

class TestWzStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void applicationPalette_data();
    void applicationPalette();
    void paletteLeavesToolTipRolesAlone();
    void standardPaletteIsBuiltAnew();
    void themeFlags();
    void searchColour();
    void globalStrut();
    void baseStyleIsFusion();
    void tableWidgetClassName();
    void metaObject();
    void standardIconInvokedByName_data();
    void standardIconInvokedByName();

private:
    QPalette platformPalette;
    // Reset to null if the style is deleted elsewhere, so the delete in cleanupTestCase never acts
    // on a dangling pointer.
    QPointer<wzStyle> style;
};

void TestWzStyle::initTestCase()
{
    // Must be captured before wzStyle is constructed: paletteLeavesToolTipRolesAlone compares
    // against this palette.
    platformPalette = QApplication::palette();
    // Expected to be false before construction; themeFlags later expects true once the style
    // exists.
    QVERIFY(!IsThemeDark());
    style = new wzStyle;
}

void TestWzStyle::cleanupTestCase()
{
    delete style;
}

void TestWzStyle::applicationPalette_data()
{
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("active");
    QTest::addColumn<QColor>("inactive");
    QTest::addColumn<QColor>("disabled");

    // Rows are named by the role's enum key, such as "Window".
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const ProgramPalette::Entry &entry : ProgramPalette::kEntries) {
        QTest::newRow(roles.valueToKey(entry.role))
            << entry.role << QColor(entry.active) << QColor(entry.inactive) << QColor(entry.disabled);
    }
}

void TestWzStyle::applicationPalette()
{
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, active);
    QFETCH(QColor, inactive);
    QFETCH(QColor, disabled);

    // Compared as drawn, in 8 bits per channel: lighter() keeps 16 bits.
    const auto drawn = [](const QBrush &brush) {
        // Non-solid brushes become an empty string, which fails against any expected colour name.
        // The name keeps 8 bits per channel, so rounding beyond that does not count.
        return brush.style() == Qt::SolidPattern ? brush.color().name(QColor::HexArgb) : QString();
    };
    const QPalette palette = QApplication::palette();
    QCOMPARE(drawn(palette.brush(QPalette::Active, role)), active.name(QColor::HexArgb));
    QCOMPARE(drawn(palette.brush(QPalette::Inactive, role)), inactive.name(QColor::HexArgb));
    QCOMPARE(drawn(palette.brush(QPalette::Disabled, role)), disabled.name(QColor::HexArgb));
    // Checks that standardPalette itself carries the disabled colours, not only the palette the
    // application received.
    QCOMPARE(drawn(style->standardPalette().brush(QPalette::Disabled, role)), disabled.name(QColor::HexArgb));
}

void TestWzStyle::paletteLeavesToolTipRolesAlone()
{
    const QPalette palette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::ToolTipBase, QPalette::ToolTipText}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(palette.color(group, role), platformPalette.color(group, role));
    }
}

void TestWzStyle::standardPaletteIsBuiltAnew()
{
    const QPalette first = style->standardPalette();
    const QPalette second = style->standardPalette();
    // Two calls must give equal palettes, and both must equal wzBuildPalette's.
    QCOMPARE(first, second);
    QCOMPARE(wzBuildPalette(), first);
}

void TestWzStyle::themeFlags()
{
    QVERIFY(IsThemeDark());
    QVERIFY(!IsThemeLight());
}

void TestWzStyle::searchColour()
{
    QCOMPARE(style->searchColour, QColor(0, 128, 0, 128));
}

void TestWzStyle::globalStrut()
{
    QCOMPARE(QApplication::globalStrut(), QSize(3, 3));
}

void TestWzStyle::baseStyleIsFusion()
{
    QCOMPARE(style->baseStyle()->objectName(), QStringLiteral("fusion"));
    // Fusion's calls back through proxy() reach wzStyle.
    QCOMPARE(style->baseStyle()->proxy(), style.data());
}

void TestWzStyle::tableWidgetClassName()
{
    QVERIFY(kTableWidgetClassName == CFixedString<25>("QTableWidget"));
    QVERIFY(!(kTableWidgetClassName == CFixedString<25>("QTableView")));
}

void TestWzStyle::metaObject()
{
    const QMetaObject *meta = style->metaObject();
    QCOMPARE(meta->className(), "wzStyle");
    QCOMPARE(meta->superClass(), &QProxyStyle::staticMetaObject);
    // Exactly three methods beyond QProxyStyle's, and no properties or enumerators of its own.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 3);
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    QCOMPARE(meta->enumeratorCount(), meta->enumeratorOffset());

    const QList<QByteArray> allTypes{"StandardPixmap", "const QStyleOption*", "const QWidget*"};
    // moc adds one method entry per trailing default argument, so entry i has 3 - i parameters:
    // three, then two, then one.
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Protected);
        QCOMPARE(method.name(), QByteArray("standardIcon"));
        QCOMPARE(method.typeName(), "QIcon");
        QCOMPARE(method.parameterTypes(), allTypes.mid(0, 3 - i));
        QCOMPARE(method.parameterNames(),
                 (QList<QByteArray>{"standardIcon", "opt", "widget"}).mid(0, 3 - i));
    }
    QVERIFY(style->qt_metacast("wzStyle"));
    QVERIFY(style->qt_metacast("QProxyStyle"));
    QVERIFY(!style->qt_metacast("QWidget"));
}

void TestWzStyle::standardIconInvokedByName_data()
{
    QTest::addColumn<int>("pixmap");
    QTest::newRow("title bar close") << int(QStyle::SP_TitleBarCloseButton);
    QTest::newRow("message box warning") << int(QStyle::SP_MessageBoxWarning);
}

void TestWzStyle::standardIconInvokedByName()
{
    QFETCH(int, pixmap);
    const auto standardPixmap = static_cast<StandardPixmap>(pixmap);
    // Called through a QStyle pointer because wzStyle declares standardIcon as a protected slot.
    const QStyle *asStyle = style;
    const QImage expected = asStyle->standardIcon(standardPixmap).pixmap(16, 16).toImage();
    // Ensures the later comparisons are not between two null images.
    QVERIFY(!expected.isNull());

    QIcon byOne;
    // Reaches the one-parameter entry by name; the StandardPixmap alias makes the argument's type
    // name match the one the meta-object records.
    QVERIFY(QMetaObject::invokeMethod(style, "standardIcon", Qt::DirectConnection, Q_RETURN_ARG(QIcon, byOne),
                                      Q_ARG(StandardPixmap, standardPixmap)));
    QCOMPARE(byOne.pixmap(16, 16).toImage(), expected);

    QIcon byThree;
    QVERIFY(QMetaObject::invokeMethod(style, "standardIcon", Qt::DirectConnection, Q_RETURN_ARG(QIcon, byThree),
                                      Q_ARG(StandardPixmap, standardPixmap),
                                      Q_ARG(const QStyleOption *, nullptr), Q_ARG(const QWidget *, nullptr)));
    QCOMPARE(byThree.pixmap(16, 16).toImage(), expected);
}

QTEST_MAIN(TestWzStyle)
#include "tst_wzstyle.moc"
