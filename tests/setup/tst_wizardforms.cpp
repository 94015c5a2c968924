// The six forms of the wizard against their tables: names, classes, parents,
// texts, sizes, fonts, palettes and layouts, one row per setting.

#include "setup/wzsetup.h"
#include "support/wizarddriver.h"

#include <QGridLayout>
#include <QLayout>
#include <QMainWindow>
#include <QMetaEnum>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// Checks the six wizard forms built from their designs by building each one fresh and comparing
// one setting of one named object with an expected value per data row. settings_data fills the
// table through FormTable and the row helpers. settings then builds the row's form through Forms,
// finds the object and reads the value through Setting, which turns layouts, fonts, palettes,
// policies and pictures into comparable strings or sizes. pageGeometry instead places a page
// inside the main window, shows it, and checks laid-out sizes and grabbed pixel colours.
constexpr int kNoLimit = 16777215;
// Expected texts are compared character for character with the text property, so any change to a
// form's wording must be copied here.
const char kBannerText[] =
    "The installation path is not located on a network share!! The path of the Vantreo package must be accessable "
    "by all workstations!\nPlease use an UNC path to a network share ( \\\\Fileserver\\Share\\Vantreo)";
// Expected text of buttonInstall_2; the embedded newline is part of the value.
const char kReinstallText[] = "Re-install over existing installation. It keeps: \nGlobal config, client list, jobs, "
                              "per-user settings and '_inhouse' files.";
// Expected labelInfo text, with its runs of spaces and trailing space, which the comparison does
// not trim.
const char kRightsText[] =
    "Information executable rights Linux/macOS :\nIf you install WZ from Windows and want to use it on MacOS, Linux, "
    "then it MIGHT be necessary to set an \"executable right\" for applications. This depends on your fileserver "
    "connection. If the right is missing, then Linux/macOS OS tells you that the application is not an application."
    "\n\nIf you encounter this issue, fix it this way:     \nIf you have never used WZ on Linux/macOS before, then "
    "please start this setup app on OSX/Linux and click \"Apply executable right\".\nIf you have updated WZ, then you "
    "can start   WZ/bin/mac64/wzSetExeRights   or   WZ/bin/lx64/wzSetExeRights   instead. ";

// Each form built on a fresh, unnamed target; the forms keep pointers only,
// so the target owns everything.
template <typename Form, typename Target>
std::unique_ptr<QWidget> Build()
{
    // The target starts without an object name, so setupUi gives it the form's own name; settings
    // relies on this to match rows that name the top-level object, such as wzSetupClass or
    // page_eula.
    auto target = std::make_unique<Target>();
    Form form;
    form.setupUi(target.get());
    return target;
}

// Maps each form name used in the tables to a factory; the map is a function-local static built on
// first call, and at() throws for a form name not listed.
const std::map<QString, std::function<std::unique_ptr<QWidget>()>> &Forms()
{
    static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> forms{
        {QStringLiteral("main"), Build<Ui_wzSetupClass, QMainWindow>},
        {QStringLiteral("start"), Build<Ui_page_start, QWidget>},
        {QStringLiteral("eula"), Build<Ui_page_eula, QWidget>},
        {QStringLiteral("info"), Build<Ui_page_info, QWidget>},
        {QStringLiteral("install"), Build<Ui_page_install, QWidget>},
        {QStringLiteral("summary"), Build<Ui_page_summary, QWidget>},
    };
    return forms;
}

// Turns a size-policy value into its enumerator name through Qt's meta-enum, for example
// QSizePolicy::Expanding into "Expanding", so expected rows can spell policies as text.
QString PolicyName(QSizePolicy::Policy policy)
{
    return QLatin1String(QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(policy));
}

// A layout's items in order: widgets and layouts by name, spacers by size and
// policies, grid items with their cell and, where larger, their span.
QStringList LayoutItems(QLayout *layout)
{
    QStringList items;
    // Null for box layouts; only grid items get the cell suffix.
    auto *grid = qobject_cast<QGridLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QString text;
        // At most one branch applies per item; an item that is none of the three keeps an empty
        // text, plus any grid suffix.
        if (item->widget()) {
            text = item->widget()->objectName();
        } else if (item->layout()) {
            text = item->layout()->objectName();
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // A spacer with size hint 40 by 20 and policies Expanding and Minimum becomes "40x20
            // Expanding/Minimum".
            text = QStringLiteral("%1x%2 %3/%4")
                       .arg(spacer->sizeHint().width())
                       .arg(spacer->sizeHint().height())
                       .arg(PolicyName(spacer->sizePolicy().horizontalPolicy()),
                            PolicyName(spacer->sizePolicy().verticalPolicy()));
        }
        if (grid) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            // Index i follows the grid's item order, not cell order, which is why expected grid
            // lists such as info's do not start at cell 0,0.
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            text += QStringLiteral(" @%1,%2").arg(row).arg(column);
            // A single-cell item gets no span suffix: "label_4 @2,0", while an item over two rows
            // reads "label_3 @0,0 span 2,1".
            if (rowSpan > 1 || columnSpan > 1)
                text += QStringLiteral(" span %1,%2").arg(rowSpan).arg(columnSpan);
        }
        items << text;
    }
    return items;
}

// A layout's margins, left, top, right, bottom.
QString Margins(QLayout *layout)
{
    const QMargins margins = layout->contentsMargins();
    return QStringLiteral("%1,%2,%3,%4").arg(margins.left()).arg(margins.top()).arg(margins.right()).arg(
        margins.bottom());
}

// The expected margins with each "d" (default) resolved: the style's layout
// margin on a layout installed on a widget, 0 on a nested one.
QString ResolvedMargins(QLayout *layout, const QString &margins)
{
    // Indexed by field position, so the expected string may have at most four fields, each
    // resolved with the metric at its position.
    static const QStyle::PixelMetric kMetrics[] = {QStyle::PM_LayoutLeftMargin, QStyle::PM_LayoutTopMargin,
                                                   QStyle::PM_LayoutRightMargin, QStyle::PM_LayoutBottomMargin};
    QStringList sides = margins.split(QLatin1Char(','));
    // A layout set on a widget has that widget as parent; a layout added inside another has a
    // layout parent, so the cast gives null and defaults resolve to 0. For example, "d,40,d,40" on
    // main's nested horizontalLayout becomes "0,40,0,40", while "30,2,d,0" on groupUpdate's own
    // layout takes the style's right margin.
    auto *owner = qobject_cast<QWidget *>(layout->parent());
    for (int side = 0; side < sides.size(); ++side) {
        if (sides[side] == QLatin1String("d"))
            sides[side] = QString::number(owner ? owner->style()->pixelMetric(kMetrics[side], nullptr, owner) : 0);
    }
    return sides.join(QLatin1Char(','));
}

// Reads one brush named as "palette.Group.Role", for example "palette.Disabled.Base". It formats
// the brush as "r,g,b,a solid", or with "none" for any other brush style, as in "149,149,149,128
// none" on label_5.
QVariant PaletteEntry(const QWidget *widget, const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char('.'));
    static const QMap<QString, QPalette::ColorGroup> groups{
        {QStringLiteral("Active"), QPalette::Active},
        {QStringLiteral("Inactive"), QPalette::Inactive},
        {QStringLiteral("Disabled"), QPalette::Disabled}};
    // The role is looked up by its key, so the third part must spell a QPalette::ColorRole
    // enumerator exactly, such as PlaceholderText.
    const int role = QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(parts.at(2).toLatin1().constData());
    // The brush is read before the check below; when the role's bit is clear the result is "not
    // set" whatever the brush holds. The check uses the role's bit alone, not the group named in
    // the entry.
    const QBrush brush = widget->palette().brush(groups.value(parts.at(1)), static_cast<QPalette::ColorRole>(role));
    // The set entries are the resolved ones; the rest come from the application.
    if (!(widget->palette().resolve() & (1u << role)))
        return QStringLiteral("not set");
    return QStringLiteral("%1,%2,%3,%4 %5")
        .arg(brush.color().red())
        .arg(brush.color().green())
        .arg(brush.color().blue())
        .arg(brush.color().alpha())
        .arg(brush.style() == Qt::SolidPattern ? QStringLiteral("solid") : QStringLiteral("none"));
}

// Reads one setting of an object as a QVariant comparable with the table's value. Names that need
// formatting are handled in turn, each only for the object kind it applies to. Any other name,
// such as spacing, text or minimumSize, is read as a Qt property, and an unknown name gives an
// invalid QVariant, which fails the comparison.
QVariant Setting(QObject *object, const QString &setting)
{
    auto *widget = qobject_cast<QWidget *>(object);
    auto *layout = qobject_cast<QLayout *>(object);
    // The most-derived class name from the meta-object, so a QPlainTextEdit is reported as such
    // and not by a base class.
    if (setting == QLatin1String("class"))
        return QLatin1String(object->metaObject()->className());
    if (setting == QLatin1String("parent"))
        return object->parent() ? object->parent()->objectName() : QStringLiteral("none");
    if (setting == QLatin1String("items") && layout)
        return LayoutItems(layout);
    // The widget's layout is reported by name, so "layout" on groupUpdate yields
    // "horizontalLayout_2".
    if (setting == QLatin1String("layout") && widget)
        return widget->layout() ? widget->layout()->objectName() : QStringLiteral("none");
    if (setting == QLatin1String("margins") && layout)
        return Margins(layout);
    // Rows use these two only on grid layouts; they give the grid's horizontal and vertical
    // spacing separately.
    if (setting == QLatin1String("hspacing"))
        return qobject_cast<QGridLayout *>(object)->horizontalSpacing();
    if (setting == QLatin1String("vspacing"))
        return qobject_cast<QGridLayout *>(object)->verticalSpacing();
    // Formatted as "H/V stretch h,v", for example "Preferred/Expanding stretch 0,7" for label_4 on
    // the eula page.
    if (setting == QLatin1String("policy") && widget) {
        const QSizePolicy policy = widget->sizePolicy();
        return QStringLiteral("%1/%2 stretch %3,%4")
            .arg(PolicyName(policy.horizontalPolicy()), PolicyName(policy.verticalPolicy()))
            .arg(policy.horizontalStretch())
            .arg(policy.verticalStretch());
    }
    // Lists only the attributes the form set, judged by the font's resolve mask, in the fixed
    // order weight, size, underline; a bold 15-point title yields "weight 75, size 15".
    if (setting == QLatin1String("font") && widget) {
        const QFont font = widget->font();
        QStringList set;
        if (font.resolve() & QFont::WeightResolved)
            set << QStringLiteral("weight %1").arg(font.weight());
        if (font.resolve() & QFont::SizeResolved)
            set << QStringLiteral("size %1").arg(font.pointSize());
        if (font.resolve() & QFont::UnderlineResolved)
            set << QStringLiteral("underline");
        return set.join(QLatin1String(", "));
    }
    if (setting == QLatin1String("picture") && widget) {
        // Compared as a QSize, so the expected value is the loaded pixmap's size in pixels, for
        // example 100 by 128 for label_3.
        return qobject_cast<QLabel *>(widget)->pixmap(Qt::ReturnByValue).size();
    }
    // Every setting starting "palette." is parsed by PaletteEntry, whatever its group and role.
    if (setting.startsWith(QLatin1String("palette.")) && widget)
        return PaletteEntry(widget, setting);
    // Enum properties come back typed as their enum; settings converts them when the expected
    // value is an int.
    return object->property(setting.toLatin1().constData());
}

// Adds one data row per call, named by form, object and setting, for example "eula label text", so
// a failure names exactly what differs.
class FormTable
{
public:
    // Must run inside a _data slot after the four columns exist; the value is stored as given, so
    // its QVariant type decides how settings compares it.
    void operator()(const char *form, const char *object, const char *setting, const QVariant &value)
    {
        QTest::addRow("%s %s %s", form, object, setting)
            << QString::fromLatin1(form) << QString::fromLatin1(object) << QString::fromLatin1(setting) << value;
    }
};

// Expected size for minimumSize, maximumSize, size and picture rows, compared as a QSize.
QVariant Size(int width, int height)
{
    return QSize(width, height);
}

// Left, top, right, bottom; "d" for a side left at default.
QVariant Margins(const char *margins)
{
    return QString::fromLatin1(margins);
}

// Expected texts are decoded as UTF-8, while form, object and setting names are taken as Latin-1.
QVariant Text(const char *text)
{
    return QString::fromUtf8(text);
}

// Expected layout contents in item order, in the formats LayoutItems produces.
QVariant Items(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromLatin1(item);
    return list;
}

// Wrapped as Qt::Alignment so its type matches the alignment property, and settings compares the
// flags directly instead of converting them to int.
QVariant Centred()
{
    return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
}

// Rows shared by the elements that recur on the pages.
void StripPalette(FormTable &row, const char *form, const char *object)
{
    // Used for the side pictures, main's widget_border and summary's label_2: background filled,
    // Window black, WindowText left unset.
    row(form, object, "autoFillBackground", true);
    row(form, object, "palette.Active.Base", Text("255,255,255,255 solid"));
    row(form, object, "palette.Active.Window", Text("0,0,0,255 solid"));
    row(form, object, "palette.Inactive.Window", Text("0,0,0,255 solid"));
    row(form, object, "palette.Disabled.Base", Text("0,0,0,255 solid"));
    row(form, object, "palette.Active.WindowText", Text("not set"));
}

// Title bars are centred and filled black with white text; also applied to label_7 and label_6 on
// the install page.
void TitlePalette(FormTable &row, const char *form, const char *object)
{
    row(form, object, "autoFillBackground", true);
    row(form, object, "alignment", Centred());
    row(form, object, "palette.Active.WindowText", Text("255,255,255,255 solid"));
    row(form, object, "palette.Inactive.Text", Text("255,255,255,255 solid"));
    row(form, object, "palette.Active.Window", Text("0,0,0,255 solid"));
    row(form, object, "palette.Active.PlaceholderText", Text("255,255,255,128 solid"));
    row(form, object, "palette.Disabled.WindowText", Text("120,120,120,255 solid"));
    row(form, object, "palette.Disabled.Base", Text("0,0,0,255 solid"));
    row(form, object, "palette.Disabled.PlaceholderText", Text("0,0,0,128 solid"));
}

// Every page title is the object named label, 40 pixels high at any width.
void TitleLabel(FormTable &row, const char *form, const char *text)
{
    row(form, "label", "class", Text("QLabel"));
    row(form, "label", "text", Text(text));
    row(form, "label", "minimumSize", Size(0, 40));
    // kNoLimit equals QWIDGETSIZE_MAX, Qt's largest widget size, so this row fixes only the
    // height.
    row(form, "label", "maximumSize", Size(kNoLimit, 40));
    row(form, "label", "font", Text("weight 75, size 15"));
    TitlePalette(row, form, "label");
}

// Side column shared by four pages: label_3 fixed at 120 by 300, label_4 120 wide and at least 90
// high. stampStretch is label_4's vertical stretch: 7 on the eula page, 0 elsewhere.
void SideColumn(FormTable &row, const char *form, int stampStretch)
{
    row(form, "label_3", "minimumSize", Size(120, 300));
    row(form, "label_3", "maximumSize", Size(120, 300));
    row(form, "label_3", "picture", Size(100, 128));
    row(form, "label_3", "alignment", Centred());
    row(form, "label_3", "text", Text(""));
    StripPalette(row, form, "label_3");
    row(form, "label_4", "policy", QStringLiteral("Preferred/Expanding stretch 0,%1").arg(stampStretch));
    row(form, "label_4", "minimumSize", Size(120, 90));
    row(form, "label_4", "maximumSize", Size(120, kNoLimit));
    row(form, "label_4", "picture", Size(100, 100));
    row(form, "label_4", "alignment", Centred());
    row(form, "label_4", "text", Text(""));
    StripPalette(row, form, "label_4");
}

// Rows for both file lists on the install page, which sit inside groupgfiels.
void FileList(FormTable &row, const char *object)
{
    row("install", object, "class", Text("QPlainTextEdit"));
    row("install", object, "parent", Text("groupgfiels"));
    row("install", object, "maximumSize", Size(kNoLimit, 100));
    row("install", object, "font", Text("size 7"));
    // Enum values become int QVariants here; settings converts the property's enum value to int
    // before comparing.
    row("install", object, "frameShape", QFrame::NoFrame);
    row("install", object, "horizontalScrollBarPolicy", Qt::ScrollBarAlwaysOff);
    row("install", object, "lineWrapMode", QPlainTextEdit::NoWrap);
    row("install", object, "readOnly", true);
}

// Rows for the task check boxes in groupUpdate; only the enabled state varies, and every box
// starts unchecked.
void CheckBox(FormTable &row, const char *object, const char *text, bool enabled)
{
    row("install", object, "class", Text("QCheckBox"));
    row("install", object, "parent", Text("groupUpdate"));
    row("install", object, "text", Text(text));
    row("install", object, "enabled", enabled);
    row("install", object, "checked", false);
}

} // namespace

// Data-driven test: settings runs once per row of settings_data and pageGeometry once per row of
// pageGeometry_data.
class TestWizardForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settings_data();
    void settings();
    void targetKeepsItsName();
    void pageGeometry_data();
    void pageGeometry();
};

// QtTest calls this before every other slot, including the _data functions, so forms are built
// only after SetUpWizardApplication has run.
void TestWizardForms::initTestCase()
{
    SetUpWizardApplication();
}

// Declares the four columns and adds one row per checked setting; rows are independent, since
// settings builds a fresh form for each one.
void TestWizardForms::settings_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    FormTable row;

    // Main form.
    row("main", "wzSetupClass", "size", Size(1024, 733));
    // Rows on wzSetupClass address the main window itself, matched by its own name rather than
    // found by findChild.
    row("main", "wzSetupClass", "windowTitle", Text("wzSetup"));
    row("main", "centralWidget", "layout", Text("verticalLayout_2"));
    row("main", "verticalLayout_2", "spacing", 0);
    row("main", "verticalLayout_2", "margins", Margins("0,0,0,0"));
    row("main", "verticalLayout_2", "items", Items({"widget_pages", "horizontalLayout_2"}));
    row("main", "widget_pages", "minimumSize", Size(1024, 600));
    row("main", "horizontalLayout_2", "spacing", 0);
    row("main", "horizontalLayout_2", "items", Items({"widget_border", "verticalLayout"}));
    row("main", "widget_border", "minimumSize", Size(120, 80));
    StripPalette(row, "main", "widget_border");
    row("main", "verticalLayout", "spacing", 0);
    // The "d" sides are resolved in settings to the style's margin or to 0, depending on where the
    // layout sits.
    row("main", "verticalLayout", "margins", Margins("d,0,d,3"));
    row("main", "verticalLayout", "items", Items({"horizontalLayout", "labelInfo"}));
    row("main", "horizontalLayout", "spacing", 50);
    row("main", "horizontalLayout", "margins", Margins("d,40,d,40"));
    // Two expanding 40 by 20 spacers on either side keep the two buttons centred.
    row("main", "horizontalLayout", "items",
        Items({"40x20 Expanding/Minimum", "buttonContinue", "buttonClose", "40x20 Expanding/Minimum"}));
    row("main", "buttonContinue", "text", Text("Continue"));
    row("main", "buttonContinue", "minimumSize", Size(150, 30));
    row("main", "buttonContinue", "font", Text("weight 75"));
    // The doubled ampersand is what the text property holds; a button displays it as one literal
    // ampersand.
    row("main", "buttonClose", "text", Text("Abort && Close"));
    row("main", "buttonClose", "minimumSize", Size(150, 30));
    row("main", "buttonClose", "font", Text("weight 75"));
    row("main", "labelInfo", "text", Text("."));

    // Start page.
    row("start", "page_start", "size", Size(1024, 600));
    row("start", "page_start", "windowTitle", Text("Form"));
    row("start", "verticalLayout", "spacing", 0);
    row("start", "verticalLayout", "margins", Margins("0,0,0,0"));
    row("start", "verticalLayout", "items", Items({"label"}));
    row("start", "label", "minimumSize", Size(1024, 600));
    // The start page is one full-size picture; its palette is left unset, so the Window role reads
    // "not set".
    row("start", "label", "picture", Size(1024, 600));
    row("start", "label", "text", Text(""));
    row("start", "label", "autoFillBackground", false);
    row("start", "label", "palette.Active.Window", Text("not set"));

    // Agreement page.
    row("eula", "page_eula", "size", Size(1065, 861));
    row("eula", "page_eula", "windowTitle", Text("Form"));
    row("eula", "gridLayout", "hspacing", 0);
    row("eula", "gridLayout", "vspacing", 0);
    row("eula", "gridLayout", "margins", Margins("0,0,0,0"));
    // Listed in the grid's item order: the side column is added last and spans all four rows of
    // column 0.
    row("eula", "gridLayout", "items",
        Items({"label @0,1", "horizontalLayout @1,1", "10x20 Minimum/Fixed @2,1", "horizontalLayout_2 @3,1",
               "verticalLayout @0,0 span 4,1"}));
    TitleLabel(row, "eula", "End User License Agreement");
    row("eula", "horizontalLayout", "spacing", 0);
    row("eula", "horizontalLayout", "items", Items({"textInfo", "10x20 Fixed/Minimum"}));
    row("eula", "textInfo", "class", Text("QTextEdit"));
    row("eula", "textInfo", "policy", Text("Expanding/Expanding stretch 0,3"));
    row("eula", "textInfo", "readOnly", true);
    row("eula", "horizontalLayout_2", "items", Items({"100x20 Fixed/Minimum", "checkAccept"}));
    row("eula", "checkAccept", "class", Text("QCheckBox"));
    row("eula", "checkAccept", "text", Text("I accept the End User License Agreement"));
    row("eula", "checkAccept", "font", Text("weight 75, underline"));
    row("eula", "checkAccept", "checked", false);
    row("eula", "verticalLayout", "spacing", 0);
    row("eula", "verticalLayout", "items", Items({"label_3", "label_4"}));
    // Eula's label_4 gets vertical stretch 7; the other pages pass 0.
    SideColumn(row, "eula", 7);

    // Information page.
    row("info", "page_info", "size", Size(1000, 679));
    row("info", "page_info", "windowTitle", Text("Form"));
    row("info", "gridLayout", "hspacing", 0);
    row("info", "gridLayout", "vspacing", 0);
    row("info", "gridLayout", "margins", Margins("0,0,0,0"));
    // Info's title spans columns 1 and 2, over the text and the 10-pixel spacer column.
    row("info", "gridLayout", "items",
        Items({"label_4 @2,0", "textInfo @1,1 span 2,1", "label_3 @0,0 span 2,1", "10x20 Fixed/Minimum @1,2",
               "label @0,1 span 1,2"}));
    TitleLabel(row, "info", "Information");
    row("info", "textInfo", "class", Text("QTextEdit"));
    row("info", "textInfo", "readOnly", false);
    SideColumn(row, "info", 0);

    // Summary page.
    row("summary", "page_summary", "size", Size(1154, 721));
    row("summary", "page_summary", "windowTitle", Text("Form"));
    row("summary", "gridLayout", "hspacing", 0);
    row("summary", "gridLayout", "vspacing", 0);
    row("summary", "gridLayout", "margins", Margins("0,0,0,0"));
    // Summary adds label_2 in row 3, spanning all three columns under the side column and the
    // text.
    row("summary", "gridLayout", "items",
        Items({"label_3 @0,0 span 2,1", "textSummary @1,1 span 2,1", "label_4 @2,0", "10x20 Fixed/Minimum @1,2",
               "label @0,1 span 1,2", "label_2 @3,0 span 1,3"}));
    TitleLabel(row, "summary", "Update Summary");
    row("summary", "textSummary", "class", Text("QTextEdit"));
    row("summary", "textSummary", "readOnly", false);
    SideColumn(row, "summary", 0);
    row("summary", "label_2", "policy", Text("Expanding/Preferred stretch 0,0"));
    row("summary", "label_2", "maximumSize", Size(kNoLimit, 100));
    row("summary", "label_2", "picture", Size(1024, 100));
    row("summary", "label_2", "alignment", Centred());
    row("summary", "label_2", "text", Text(""));
    StripPalette(row, "summary", "label_2");

    // Install page.
    row("install", "page_install", "size", Size(1051, 751));
    row("install", "page_install", "windowTitle", Text("Form"));
    row("install", "horizontalLayout_3", "spacing", 0);
    row("install", "horizontalLayout_3", "margins", Margins("0,0,0,0"));
    row("install", "horizontalLayout_3", "items", Items({"verticalLayout_3", "verticalLayout_2"}));
    row("install", "verticalLayout_3", "spacing", 0);
    row("install", "verticalLayout_3", "items", Items({"label_3", "label_4"}));
    SideColumn(row, "install", 0);
    row("install", "verticalLayout_2", "spacing", 2);
    row("install", "verticalLayout_2", "items",
        Items({"label", "labelUNCError", "horizontalLayout_9", "horizontalLayout", "20x10 Minimum/Fixed",
               "horizontalLayout_5", "20x25 Minimum/Fixed", "label_7", "horizontalLayout_6",
               "20x40 Minimum/Expanding", "label_6", "groupUpdate", "groupgfiels", "editLog"}));
    TitleLabel(row, "install", "Install");
    row("install", "labelUNCError", "text", Text(kBannerText));
    row("install", "labelUNCError", "minimumSize", Size(0, 50));
    row("install", "labelUNCError", "font", Text("weight 75"));
    row("install", "labelUNCError", "autoFillBackground", true);
    row("install", "labelUNCError", "indent", 10);
    row("install", "labelUNCError", "palette.Active.Base", Text("255,255,255,255 solid"));
    // pageGeometry separately checks that this label's filled background paints red.
    row("install", "labelUNCError", "palette.Inactive.Window", Text("255,0,0,255 solid"));
    row("install", "labelUNCError", "palette.Disabled.Base", Text("255,0,0,255 solid"));
    row("install", "horizontalLayout_9", "spacing", 10);
    row("install", "horizontalLayout_9", "margins", Margins("d,10,d,10"));
    row("install", "horizontalLayout_9", "items",
        Items({"labelUpdateVersionError", "labelUpdateInfo", "40x5 Expanding/Minimum"}));
    row("install", "labelUpdateVersionError", "text", Text("Please verify that you have downloaded the right update:"));
    row("install", "labelUpdateVersionError", "font", Text("weight 75"));
    row("install", "labelUpdateVersionError", "indent", 10);
    // This label does not fill its background, so only its red text colour shows.
    row("install", "labelUpdateVersionError", "autoFillBackground", false);
    row("install", "labelUpdateVersionError", "palette.Active.WindowText", Text("255,0,0,255 solid"));
    row("install", "labelUpdateVersionError", "palette.Active.Window", Text("255,0,0,255 solid"));
    row("install", "labelUpdateVersionError", "palette.Disabled.WindowText", Text("120,120,120,255 solid"));
    row("install", "labelUpdateInfo", "text", Text("- - -"));
    row("install", "labelUpdateInfo", "font", Text("weight 75"));
    row("install", "horizontalLayout", "spacing", 7);
    row("install", "horizontalLayout", "items", Items({"label_2", "editWZRoot", "buttonBrowse"}));
    row("install", "label_2", "text", Text("WZ network folder:"));
    row("install", "label_2", "minimumSize", Size(171, 0));
    row("install", "label_2", "indent", 10);
    row("install", "editWZRoot", "class", Text("QLineEdit"));
    row("install", "editWZRoot", "text", Text(""));
    row("install", "buttonBrowse", "text", Text("Browse..."));
    row("install", "horizontalLayout_5", "spacing", 5);
    row("install", "horizontalLayout_5", "items",
        Items({"175x20 Fixed/Minimum", "buttonInstall", "40x20 Fixed/Minimum", "buttonInstall_2",
               "40x20 Expanding/Minimum"}));
    row("install", "buttonInstall", "text", Text("Install Vantreo"));
    row("install", "buttonInstall", "minimumSize", Size(200, 40));
    row("install", "buttonInstall", "font", Text("weight 75"));
    row("install", "buttonInstall_2", "text", Text(kReinstallText));
    row("install", "buttonInstall_2", "minimumSize", Size(350, 40));
    // An empty font row: this button sets none of weight, size or underline.
    row("install", "buttonInstall_2", "font", Text(""));
    row("install", "label_7", "text", Text("Linux/MacOS executable rights"));
    row("install", "label_7", "minimumSize", Size(0, 30));
    row("install", "label_7", "maximumSize", Size(kNoLimit, 30));
    row("install", "label_7", "font", Text("weight 75"));
    TitlePalette(row, "install", "label_7");
    row("install", "horizontalLayout_6", "spacing", 10);
    // Only the left margin is fixed, at 20; the other sides are default, which resolves to 0 for
    // this nested layout.
    row("install", "horizontalLayout_6", "margins", Margins("20,d,d,d"));
    row("install", "horizontalLayout_6", "items", Items({"buttonApplyExec", "labelInfo"}));
    row("install", "buttonApplyExec", "text", Text("Apply executable rights"));
    row("install", "buttonApplyExec", "policy", Text("Fixed/Fixed stretch 0,0"));
    row("install", "buttonApplyExec", "minimumSize", Size(150, 30));
    row("install", "labelInfo", "text", Text(kRightsText));
    row("install", "labelInfo", "autoFillBackground", true);
    row("install", "labelInfo", "wordWrap", true);
    row("install", "labelInfo", "indent", 10);
    row("install", "labelInfo", "palette.Active.WindowText", Text("3,3,3,255 solid"));
    row("install", "labelInfo", "palette.Inactive.Text", Text("0,0,0,255 solid"));
    row("install", "labelInfo", "palette.Active.Window", Text("205,230,255,255 solid"));
    row("install", "labelInfo", "palette.Active.PlaceholderText", Text("4,4,4,128 solid"));
    row("install", "labelInfo", "palette.Disabled.Base", Text("205,230,255,255 solid"));
    row("install", "labelInfo", "palette.Disabled.PlaceholderText", Text("0,0,0,128 solid"));
    row("install", "label_6", "text", Text("Information"));
    row("install", "label_6", "minimumSize", Size(0, 30));
    row("install", "label_6", "maximumSize", Size(kNoLimit, 30));
    row("install", "label_6", "font", Text("weight 75"));
    TitlePalette(row, "install", "label_6");
    row("install", "groupUpdate", "title", Text("     Installation Tasks"));
    row("install", "groupUpdate", "policy", Text("Minimum/Preferred stretch 0,0"));
    row("install", "groupUpdate", "minimumSize", Size(0, 40));
    row("install", "groupUpdate", "flat", true);
    // Group boxes are checked for their own layouts by name; those layouts have the group box as
    // parent, so their "d" margins resolve to the style's values.
    row("install", "groupUpdate", "layout", Text("horizontalLayout_2"));
    row("install", "groupUpdate", "palette.Active.WindowText", Text("109,109,109,255 solid"));
    row("install", "groupUpdate", "palette.Disabled.WindowText", Text("106,104,100,255 solid"));
    row("install", "horizontalLayout_2", "margins", Margins("30,2,d,0"));
    row("install", "horizontalLayout_2", "items",
        Items({"checkCopy", "checkDelete", "checkUpdateSubmission", "checkClearLog", "checkClients", "checkServer",
               "40x20 Expanding/Minimum"}));
    CheckBox(row, "checkCopy", "Copy new files", false);
    CheckBox(row, "checkDelete", "Remove files", false);
    CheckBox(row, "checkUpdateSubmission", "Update wzSubmission plugins", false);
    CheckBox(row, "checkClearLog", "Clear all Logs", false);
    // checkClients is the only task box that starts enabled.
    CheckBox(row, "checkClients", "Restart wzClients", true);
    CheckBox(row, "checkServer", "Restart wzServer", false);
    row("install", "groupgfiels", "title", Text("     Files"));
    row("install", "groupgfiels", "policy", Text("Minimum/Preferred stretch 0,0"));
    row("install", "groupgfiels", "minimumSize", Size(0, 150));
    row("install", "groupgfiels", "maximumSize", Size(kNoLimit, 150));
    row("install", "groupgfiels", "flat", true);
    row("install", "groupgfiels", "layout", Text("gridLayout"));
    row("install", "groupgfiels", "palette.Active.WindowText", Text("149,149,149,255 solid"));
    row("install", "gridLayout", "hspacing", 20);
    row("install", "gridLayout", "vspacing", 2);
    row("install", "gridLayout", "margins", Margins("30,0,d,10"));
    row("install", "gridLayout", "items",
        Items({"label_5 @0,0", "labelRemove @0,1", "tableFilesAdd @1,0", "tableFilesRemove @1,1"}));
    // label_5 and labelRemove sit in the group box's grid, so their parent is groupgfiels, not the
    // page.
    row("install", "label_5", "parent", Text("groupgfiels"));
    row("install", "label_5", "text", Text("New Files:"));
    row("install", "label_5", "palette.Active.WindowText", Text("149,149,149,255 solid"));
    row("install", "label_5", "palette.Inactive.Text", Text("149,149,149,255 solid"));
    // Alpha 128 with "none": this brush exists but is not a solid pattern.
    row("install", "label_5", "palette.Active.PlaceholderText", Text("149,149,149,128 none"));
    row("install", "label_5", "palette.Disabled.Text", Text("106,104,100,255 solid"));
    row("install", "labelRemove", "parent", Text("groupgfiels"));
    row("install", "labelRemove", "text", Text("Files to remove:"));
    row("install", "labelRemove", "palette.Inactive.WindowText", Text("149,149,149,255 solid"));
    row("install", "labelRemove", "palette.Disabled.WindowText", Text("106,104,100,255 solid"));
    FileList(row, "tableFilesAdd");
    FileList(row, "tableFilesRemove");
    row("install", "editLog", "class", Text("QPlainTextEdit"));
    // editLog is a direct child of the page, unlike the file lists inside groupgfiels.
    row("install", "editLog", "parent", Text("page_install"));
    row("install", "editLog", "readOnly", true);
}

// Builds the row's form fresh, finds the named object, reads the setting and compares it with the
// expected value.
void TestWizardForms::settings()
{
    QFETCH(QString, form);
    QFETCH(QString, object);
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    const std::unique_ptr<QWidget> target = Forms().at(form)();
    // findChild searches only descendants, so the target itself is matched by name first; a
    // missing object fails with its name as the message.
    QObject *found = target->objectName() == object ? target.get() : target->findChild<QObject *>(object);
    QVERIFY2(found, qPrintable(object));

    QVariant actual = Setting(found, setting);
    // Margins are the one setting whose expected value depends on the running style, so the "d"
    // sides are resolved against this layout before comparing.
    if (setting == QLatin1String("margins"))
        value = ResolvedMargins(qobject_cast<QLayout *>(found), value.toString());
    // Rows pass enums such as QFrame::NoFrame as plain ints, while property() returns the enum
    // type; converting actual to int lets the two compare.
    if (value.userType() == QMetaType::Int && actual.userType() != QMetaType::Int)
        actual.convert(QMetaType::Int);
    QCOMPARE(actual, value);
}

// The window builds every page into its own named container.
void TestWizardForms::targetKeepsItsName()
{
    QWidget container;
    container.setObjectName(QStringLiteral("widget_pages"));
    Ui_page_install form;
    form.setupUi(&container);
    QCOMPARE(container.objectName(), QStringLiteral("widget_pages"));
    // The page's top layout is installed on the container passed in, which pageGeometry relies on
    // when it builds pages into widget_pages.
    QCOMPARE(container.layout(), form.horizontalLayout_3);
}

// Four pages, leaving out the start page, each at the main form's designed size of 1024 by 733 and
// in a larger 1700 by 1100 window, to show that fixed sizes do not grow.
void TestWizardForms::pageGeometry_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("windowSize");
    for (const char *form : {"eula", "info", "install", "summary"}) {
        QTest::addRow("%s, design size", form) << QString::fromLatin1(form) << QSize(1024, 733);
        QTest::addRow("%s, large", form) << QString::fromLatin1(form) << QSize(1700, 1100);
    }
}

// A page laid out in the window as the wizard builds it, at two window sizes:
// the fixed sizes hold, and the filled labels show their palettes' colours.
void TestWizardForms::pageGeometry()
{
    QFETCH(QString, form);
    QFETCH(QSize, windowSize);
    QMainWindow window;
    Ui_wzSetupClass main;
    main.setupUi(&window);
    // Declared outside the branch so its pointers stay usable for the install-only checks; the
    // other pages use temporary Ui objects and are reached through findChild.
    Ui_page_install install;
    if (form == QLatin1String("install")) {
        install.setupUi(main.widget_pages);
    } else if (form == QLatin1String("eula")) {
        Ui_page_eula().setupUi(main.widget_pages);
    } else if (form == QLatin1String("info")) {
        Ui_page_info().setupUi(main.widget_pages);
    } else {
        Ui_page_summary().setupUi(main.widget_pages);
    }
    // Resized before show so the first layout pass uses the row's size.
    window.resize(windowSize);
    window.show();
    // Geometry and painting are valid only once the window is exposed; the grab below comes after
    // this.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QWidget *pages = main.widget_pages;
    // Searches recursively below widget_pages, so a name resolves only among the page's widgets.
    auto widget = [pages](const char *name) { return pages->findChild<QWidget *>(QLatin1String(name)); };
    // One grab serves every colour check. Each point is mapped into window coordinates, and rgb()
    // returns the colour as opaque, so it compares equal to a qRgb value.
    const QImage picture = window.grab().toImage();
    auto colourAt = [&](const QWidget *child, QPoint offset) {
        return picture.pixelColor(child->mapTo(&window, offset)).rgb();
    };

    QCOMPARE(widget("label_3")->size(), QSize(120, 300));
    QCOMPARE(widget("label_4")->width(), 120);
    QVERIFY(widget("label_4")->height() >= 90);
    QCOMPARE(widget("label")->height(), 40);
    // The title starts right after the 120-wide side column, since the page's margins and spacing
    // are 0.
    QCOMPARE(widget("label")->x(), 120);
    // Allows up to 10 pixels of slack: with widget_pages 1024 wide, the title must be at least 894
    // wide.
    QVERIFY(widget("label")->width() >= pages->width() - 120 - 10);
    // The title, the side picture and the main border all paint their black Window colour.
    QCOMPARE(colourAt(widget("label"), QPoint(2, 2)), qRgb(0, 0, 0));
    QCOMPARE(colourAt(widget("label_3"), QPoint(2, 2)), qRgb(0, 0, 0));
    QCOMPARE(colourAt(main.widget_border, QPoint(2, 2)), qRgb(0, 0, 0));
    // The remaining checks use the install page's Ui pointers.
    if (form != QLatin1String("install"))
        return;

    install.labelUNCError->show();
    // With equal minimum and maximum heights of 150, the group holds that height at both window
    // sizes, and the file list stays within its maximum of 100.
    QCOMPARE(install.groupgfiels->height(), 150);
    QVERIFY(install.tableFilesAdd->height() <= 100);
    QVERIFY(install.labelUNCError->height() >= 50);
    QCOMPARE(install.label_7->height(), 30);
    QCOMPARE(install.label_6->height(), 30);
    // Fixed: its own size hint at any window size, never below its minimum.
    QCOMPARE(install.buttonApplyExec->size(), install.buttonApplyExec->sizeHint().expandedTo(QSize(150, 30)));
    QVERIFY(install.label_2->width() >= 171);
    // NoWrap together with ScrollBarAlwaysOff: long lines must not bring up a horizontal scroll
    // bar.
    QCOMPARE(install.tableFilesAdd->horizontalScrollBar()->isVisible(), false);
    QCOMPARE(colourAt(install.labelUNCError, QPoint(2, 2)), qRgb(255, 0, 0));
    // The pale blue comes from labelInfo's Window role, painted because autoFillBackground is set.
    QCOMPARE(colourAt(install.labelInfo, QPoint(2, 2)), qRgb(205, 230, 255));
    QCOMPARE(colourAt(install.label_7, QPoint(2, 2)), qRgb(0, 0, 0));
}

// Provides main(), which creates the application QtTest needs and then runs the slots in
// declaration order.
QTEST_MAIN(TestWizardForms)
#include "tst_wizardforms.moc"
