/*
 * Builds one data row per value of each of five QStyle enums for every option variant, then sends
 * each row through the matching style entry point. The row's option class is chosen by name prefix
 * with KindOf and MakeOption, and the variant's rectangle, direction and extra state are applied
 * in OptionFor. Drawing rows go through CheckPainting on a canvas larger than the rectangle with a
 * prepared painter; measuring rows go through CheckSize. Fusion, as baseStyle, is consulted only
 * once our own result looks wrong. initTestCase must fill the variant list before
 * everyEntryPoint_data reads it.
 */
#include "style/wzstyle.h"

#include <QApplication>
#include <QMetaEnum>
#include <QPainter>
#include <QSet>
#include <QStyleOption>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// Every element, control, sub-element and contents type through every entry
// point of the style, with default options and unusual ones, on a painter
// whose state is not the default. Whatever the style hands to fusion is
// measured against fusion: a fault is ours only where our answer differs.

namespace {

// Which of the style's five entry points a row goes through.
enum class Entry { Primitive, Control, ComplexControl, SubElement, Contents };

// The option class that Qt passes with an element.
enum class OptionKind {
    Plain,
    Button,
    Frame,
    FocusRect,
    Header,
    MenuItem,
    ProgressBar,
    Tab,
    TabBarBase,
    TabWidgetFrame,
    DockWidget,
    ToolBar,
    ToolBox,
    ViewItem,
    RubberBand,
    SizeGrip,
    ComboBox,
    SpinBox,
    Slider,
    ToolButton,
    TitleBar,
    GroupBox,
    Complex
};

// Pairs an enum name prefix with the option class used for the elements it names.
struct PrefixKind
{
    const char *prefix;
    OptionKind kind;
};

// By the first matching prefix of the element's name; anything else gets a plain option.
const PrefixKind kPrimitiveKinds[] = {
    {"PE_FrameFocusRect", OptionKind::FocusRect},
    {"PE_FrameDefaultButton", OptionKind::Button},
    {"PE_FrameButtonBevel", OptionKind::Button},
    {"PE_PanelButtonCommand", OptionKind::Button},
    {"PE_PanelButtonBevel", OptionKind::Button},
    {"PE_IndicatorCheckBox", OptionKind::Button},
    {"PE_IndicatorRadioButton", OptionKind::Button},
    {"PE_FrameButtonTool", OptionKind::ToolButton},
    {"PE_PanelButtonTool", OptionKind::ToolButton},
    {"PE_IndicatorButtonDropDown", OptionKind::ToolButton},
    {"PE_FrameTabBarBase", OptionKind::TabBarBase},
    {"PE_FrameTabWidget", OptionKind::TabWidgetFrame},
    {"PE_IndicatorHeaderArrow", OptionKind::Header},
    {"PE_IndicatorTab", OptionKind::Tab},
    {"PE_IndicatorProgressChunk", OptionKind::ProgressBar},
    {"PE_PanelItemView", OptionKind::ViewItem},
    {"PE_IndicatorItemViewItemCheck", OptionKind::ViewItem},
    {"PE_IndicatorColumnViewArrow", OptionKind::ViewItem},
    {"PE_PanelToolBar", OptionKind::ToolBar},
    {"PE_IndicatorToolBar", OptionKind::ToolBar},
    {"PE_IndicatorSpin", OptionKind::SpinBox},
    {"PE_IndicatorMenuCheckMark", OptionKind::MenuItem},
    {"PE_Frame", OptionKind::Frame},
    {"PE_PanelLineEdit", OptionKind::Frame},
    {"PE_PanelTipLabel", OptionKind::Frame},
    {"PE_PanelMenu", OptionKind::Frame},
};

// Prefixes cover families: CE_Menu also matches CE_MenuItem and the menu bar elements,
// CE_ToolButton matches CE_ToolButtonLabel.
const PrefixKind kControlKinds[] = {
    {"CE_PushButton", OptionKind::Button},       {"CE_CheckBox", OptionKind::Button},
    {"CE_RadioButton", OptionKind::Button},      {"CE_TabBarTab", OptionKind::Tab},
    {"CE_ProgressBar", OptionKind::ProgressBar}, {"CE_Menu", OptionKind::MenuItem},
    {"CE_ToolButton", OptionKind::ToolButton},   {"CE_Header", OptionKind::Header},
    {"CE_ToolBoxTab", OptionKind::ToolBox},      {"CE_SizeGrip", OptionKind::SizeGrip},
    {"CE_RubberBand", OptionKind::RubberBand},   {"CE_DockWidget", OptionKind::DockWidget},
    {"CE_ScrollBar", OptionKind::Slider},        {"CE_ComboBox", OptionKind::ComboBox},
    {"CE_ToolBar", OptionKind::ToolBar},         {"CE_ItemViewItem", OptionKind::ViewItem},
    {"CE_ShapedFrame", OptionKind::Frame},
};

// The closing CC_ entry catches every remaining complex control with a plain QStyleOptionComplex,
// so every complex-control row gets an option that casts to QStyleOptionComplex.
const PrefixKind kComplexKinds[] = {
    {"CC_SpinBox", OptionKind::SpinBox},   {"CC_ComboBox", OptionKind::ComboBox},
    {"CC_ScrollBar", OptionKind::Slider},  {"CC_Slider", OptionKind::Slider},
    {"CC_Dial", OptionKind::Slider},       {"CC_ToolButton", OptionKind::ToolButton},
    {"CC_TitleBar", OptionKind::TitleBar}, {"CC_GroupBox", OptionKind::GroupBox},
    {"CC_", OptionKind::Complex},
};

const PrefixKind kSubElementKinds[] = {
    {"SE_PushButton", OptionKind::Button},
    {"SE_CheckBox", OptionKind::Button},
    {"SE_RadioButton", OptionKind::Button},
    {"SE_ComboBox", OptionKind::ComboBox},
    {"SE_Slider", OptionKind::Slider},
    {"SE_Dial", OptionKind::Slider},
    {"SE_ProgressBar", OptionKind::ProgressBar},
    {"SE_ToolBox", OptionKind::ToolBox},
    {"SE_Header", OptionKind::Header},
    {"SE_TabWidget", OptionKind::TabWidgetFrame},
    {"SE_TabBar", OptionKind::Tab},
    {"SE_LineEdit", OptionKind::Frame},
    {"SE_Frame", OptionKind::Frame},
    {"SE_ShapedFrame", OptionKind::Frame},
    {"SE_DockWidget", OptionKind::DockWidget},
    {"SE_ItemView", OptionKind::ViewItem},
    {"SE_ViewItem", OptionKind::ViewItem},
    {"SE_ToolButton", OptionKind::ToolButton},
    {"SE_SpinBox", OptionKind::SpinBox},
    {"SE_DateTimeEdit", OptionKind::SpinBox},
    {"SE_GroupBox", OptionKind::GroupBox},
    {"SE_ToolBar", OptionKind::ToolBar},
};

// Contents types not matched here, such as CT_Splitter, get a plain option.
const PrefixKind kContentsKinds[] = {
    {"CT_PushButton", OptionKind::Button},    {"CT_CheckBox", OptionKind::Button},
    {"CT_RadioButton", OptionKind::Button},   {"CT_ToolButton", OptionKind::ToolButton},
    {"CT_ComboBox", OptionKind::ComboBox},    {"CT_ProgressBar", OptionKind::ProgressBar},
    {"CT_Menu", OptionKind::MenuItem},        {"CT_TabBarTab", OptionKind::Tab},
    {"CT_Slider", OptionKind::Slider},        {"CT_ScrollBar", OptionKind::Slider},
    {"CT_LineEdit", OptionKind::Frame},       {"CT_SpinBox", OptionKind::SpinBox},
    {"CT_SizeGrip", OptionKind::SizeGrip},    {"CT_TabWidget", OptionKind::TabWidgetFrame},
    {"CT_HeaderSection", OptionKind::Header}, {"CT_GroupBox", OptionKind::GroupBox},
    {"CT_MdiControls", OptionKind::Complex},  {"CT_ItemViewItem", OptionKind::ViewItem},
};

// The sub-controls that belong to each complex control, by name. (A dial's
// parts have no rectangles: QCommonStyle only warns when asked.)
const std::pair<const char *, const char *> kSubControlPrefixes[] = {
    {"CC_SpinBox", "SC_SpinBox"},   {"CC_ComboBox", "SC_ComboBox"},     {"CC_ScrollBar", "SC_ScrollBar"},
    {"CC_Slider", "SC_Slider"},     {"CC_ToolButton", "SC_ToolButton"}, {"CC_TitleBar", "SC_TitleBar"},
    {"CC_GroupBox", "SC_GroupBox"}, {"CC_MdiControls", "SC_Mdi"},
};

// Fusion reads the widget for these without looking whether there is one;
// the style hands them to fusion unchanged.
bool NeedsWidget(const QByteArray &name)
{
    // AddRows leaves these two names out, so they get no rows.
    return name == "SE_TabBarScrollLeftButton" || name == "SE_TabBarScrollRightButton";
}

// Scans the table in order and returns the first match, so order decides: PE_FrameFocusRect meets
// its own entry before PE_Frame would give it a frame option; with no match the result is Plain.
template<size_t N>
OptionKind KindOf(const char *name, const PrefixKind (&kinds)[N])
{
    const QByteArray key(name);
    for (const PrefixKind &entry : kinds) {
        if (key.startsWith(entry.prefix))
            return entry.kind;
    }
    return OptionKind::Plain;
}

// QStyleOption has no virtual destructor: the shared pointer deletes the
// option as the class it was made of.
template<typename Option>
std::shared_ptr<QStyleOption> Make()
{
    return std::shared_ptr<QStyleOption>(new Option);
}

// Each option is default-constructed, so every field except those OptionFor sets keeps its class's
// default.
std::shared_ptr<QStyleOption> MakeOption(OptionKind kind)
{
    switch (kind) {
    case OptionKind::Plain:
        return Make<QStyleOption>();
    case OptionKind::Button:
        return Make<QStyleOptionButton>();
    case OptionKind::Frame:
        return Make<QStyleOptionFrame>();
    case OptionKind::FocusRect:
        return Make<QStyleOptionFocusRect>();
    case OptionKind::Header:
        return Make<QStyleOptionHeader>();
    case OptionKind::MenuItem:
        return Make<QStyleOptionMenuItem>();
    case OptionKind::ProgressBar:
        return Make<QStyleOptionProgressBar>();
    case OptionKind::Tab:
        return Make<QStyleOptionTab>();
    case OptionKind::TabBarBase:
        return Make<QStyleOptionTabBarBase>();
    case OptionKind::TabWidgetFrame:
        return Make<QStyleOptionTabWidgetFrame>();
    case OptionKind::DockWidget:
        return Make<QStyleOptionDockWidget>();
    case OptionKind::ToolBar:
        return Make<QStyleOptionToolBar>();
    case OptionKind::ToolBox:
        return Make<QStyleOptionToolBox>();
    case OptionKind::ViewItem:
        return Make<QStyleOptionViewItem>();
    case OptionKind::RubberBand:
        return Make<QStyleOptionRubberBand>();
    case OptionKind::SizeGrip:
        return Make<QStyleOptionSizeGrip>();
    case OptionKind::ComboBox:
        return Make<QStyleOptionComboBox>();
    case OptionKind::SpinBox:
        return Make<QStyleOptionSpinBox>();
    case OptionKind::Slider:
        return Make<QStyleOptionSlider>();
    case OptionKind::ToolButton:
        return Make<QStyleOptionToolButton>();
    case OptionKind::TitleBar:
        return Make<QStyleOptionTitleBar>();
    case OptionKind::GroupBox:
        return Make<QStyleOptionGroupBox>();
    case OptionKind::Complex:
        return Make<QStyleOptionComplex>();
    }
    // Reached only for a value outside the listed kinds.
    return Make<QStyleOption>();
}

// The unusual options: a direction, a rectangle or one more state flag.
struct Variant
{
    QString name;
    QRect rect;
    Qt::LayoutDirection direction;
    QStyle::State extraState;
};

// 64 x 40 fits the 128 x 96 canvas after the 24, 16 translation, reaching x 88 and y 56; moved by
// 21, 17 it still ends at 109 and 73.
const QRect kDefaultRect(0, 0, 64, 40);

// Five fixed variants, then one per state flag key other than State_None, then one with every flag
// at once.
std::vector<Variant> Variants()
{
    std::vector<Variant> variants = {
        {QStringLiteral("default"), kDefaultRect, Qt::LeftToRight, QStyle::State_None},
        {QStringLiteral("right to left"), kDefaultRect, Qt::RightToLeft, QStyle::State_None},
        {QStringLiteral("1 x 1"), QRect(0, 0, 1, 1), Qt::LeftToRight, QStyle::State_None},
        {QStringLiteral("empty"), QRect(0, 0, 0, 0), Qt::LeftToRight, QStyle::State_None},
        {QStringLiteral("away from the origin"), kDefaultRect.translated(21, 17), Qt::LeftToRight, QStyle::State_None},
    };
    const QMetaEnum flags = QMetaEnum::fromType<QStyle::StateFlag>();
    QStyle::State every = QStyle::State_None;
    for (int i = 0; i < flags.keyCount(); ++i) {
        const auto flag = QStyle::State(flags.value(i));
        if (flag == QStyle::State_None)
            continue;
        variants.push_back({QString::fromLatin1(flags.key(i)), kDefaultRect, Qt::LeftToRight, flag});
        every |= flag;
    }
    variants.push_back({QStringLiteral("every state flag"), kDefaultRect, Qt::LeftToRight, every});
    return variants;
}

// Room around the option's rectangle, where nothing of ours may appear.
const QSize kCanvasSize(128, 96);
// The painter's origin sits at canvas (24, 16), so strays above or left of the rectangle land on
// the canvas; kClippedBand starts at painter x -24, the canvas's left edge, and covers rows 20 to
// 22 across its full width.
const QPoint kPainterOrigin(24, 16);
// A band across the canvas that the painter's clip leaves out, as a widget
// repainting part of itself does; a style that replaces the clip paints there.
const QRect kClippedBand(-kPainterOrigin.x(), 20, kCanvasSize.width(), 3);

// What a style must leave as it found it.
struct PainterState
{
    QPen pen;
    QBrush brush;
    QPoint brushOrigin;
    QFont font;
    QTransform transform;
    bool clipping = false;
    QRegion clipRegion;
    qreal opacity = 1;
    QPainter::CompositionMode compositionMode = QPainter::CompositionMode_SourceOver;

    static PainterState Of(const QPainter &painter)
    {
        return {painter.pen(),        painter.brush(),          painter.brushOrigin(),
                painter.font(),       painter.worldTransform(), painter.hasClipping(),
                painter.clipRegion(), painter.opacity(),        painter.compositionMode()};
    }

    // Opacity is compared fuzzily; everything else, clip region included, must match exactly.
    bool operator==(const PainterState &other) const
    {
        return pen == other.pen && brush == other.brush && brushOrigin == other.brushOrigin && font == other.font
               && transform == other.transform && clipping == other.clipping && clipRegion == other.clipRegion
               && qFuzzyCompare(opacity, other.opacity) && compositionMode == other.compositionMode;
    }
};

// A painter that is nothing like a fresh one: a wide dashed pen, a pattern
// brush, a large italic font, a translation, a clip with a gap and some
// transparency.
void SetUpPainter(QPainter *painter)
{
    painter->setPen(QPen(QColor(255, 0, 255), 3, Qt::DashLine, Qt::RoundCap, Qt::BevelJoin));
    painter->setBrush(QBrush(Qt::yellow, Qt::Dense3Pattern));
    painter->setBrushOrigin(3, 5);
    QFont font(QStringLiteral("DejaVu Serif"), 15);
    font.setItalic(true);
    font.setBold(true);
    painter->setFont(font);
    painter->translate(kPainterOrigin);
    // The clip is the whole canvas in painter coordinates, from (-24, -16), minus the band.
    painter->setClipRegion(QRegion(QRect(-kPainterOrigin, kCanvasSize)) - kClippedBand);
    painter->setOpacity(0.75);
}

struct Painting
{
    QImage image;
    PainterState after;
};

Painting Paint(const std::function<void(QPainter *)> &draw)
{
    // A fresh QImage holds undefined pixels, so it is filled with transparency before anything is
    // drawn.
    Painting painting{QImage(kCanvasSize, QImage::Format_ARGB32_Premultiplied), {}};
    painting.image.fill(Qt::transparent);
    QPainter painter(&painting.image);
    SetUpPainter(&painter);
    draw(&painter);
    // Read while the painter is still active, right after draw returns.
    painting.after = PainterState::Of(painter);
    return painting;
}

// The state right after SetUpPainter with nothing drawn: the baseline a style must leave behind;
// only the state is read, so the image is never filled.
PainterState FreshState()
{
    QImage image(kCanvasSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    SetUpPainter(&painter);
    return PainterState::Of(painter);
}

// The pixels outside the option's rectangle or inside the clipped band that
// we painted and fusion left alone; a few of them, for the message. (Some of
// Qt's geometry, such as QCommonStyle's scroll-bar parts, is laid out from
// the origin whatever the rectangle; where fusion strays too, the stray is
// not ours.)
QVector<QPoint> StrayPixels(const QImage &ours, const QImage &fusions, const QRect &rect)
{
    // Both the rectangle and the band are moved into image coordinates by the painter's origin.
    const QRect inside = rect.translated(kPainterOrigin);
    const QRect band = kClippedBand.translated(kPainterOrigin);
    QVector<QPoint> stray;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb pixel = ours.pixel(x, y);
            // Transparent pixels never count, and neither do those inside the rectangle outside
            // the band; inside the band a pixel counts even within the rectangle.
            if (qAlpha(pixel) == 0 || (inside.contains(x, y) && !band.contains(x, y)))
                continue;
            // With a null fusion image, as on the first pass, every such pixel counts as stray.
            if (fusions.isNull() || qAlpha(fusions.pixel(x, y)) == 0)
                stray.append(QPoint(x, y) - kPainterOrigin);
            // Stops at four points, enough for the failure message.
            if (stray.size() == 4)
                return stray;
        }
    }
    return stray;
}

// Points come in painter coordinates, since StrayPixels subtracted the origin.
QString PointsText(const QVector<QPoint> &points)
{
    QStringList texts;
    for (const QPoint &point : points)
        texts.append(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()));
    return texts.join(QStringLiteral(", "));
}

// Tabs (north ones, as default options are) overlap their neighbours by a
// pixel, and the selected one joins the base line two pixels below it.
QRect PaintableRect(QStyle::ControlElement element, const QStyleOption &option)
{
    if (element != QStyle::CE_TabBarTabShape)
        return option.rect;
    // For 0, 0, 64, 40 a selected tab may paint over -1, 0, 66 x 42, an unselected one over -1, 0,
    // 66 x 40.
    return option.rect.adjusted(-1, 0, 1, option.state & QStyle::State_Selected ? 2 : 0);
}

// Only negative sizes are flagged; an empty size is accepted.
bool IsNegative(const QSize &size)
{
    return size.width() < 0 || size.height() < 0;
}

QString SizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

}  // namespace

// Registers Entry so it can be a QtTest data column.
Q_DECLARE_METATYPE(Entry)

class TestStyleSweep : public QObject
{
    Q_OBJECT

private:
    // Set in initTestCase and owned by QApplication once installed.
    wzStyle *style = nullptr;
    // Filled in initTestCase; rows hold indices into it.
    std::vector<Variant> variants;

    // Fails when our painting reaches outside the area or changes the
    // painter, where fusion's painting of the same does not.
    void CheckPainting(const std::function<void(const QStyle *, QPainter *)> &draw, const QRect &rect) const
    {
        // First pass with our style only; when nothing strays and the state matches the baseline,
        // fusion is never painted.
        const Painting ours = Paint([&](QPainter *painter) { draw(style, painter); });
        const PainterState fresh = FreshState();
        QVector<QPoint> stray = StrayPixels(ours.image, QImage(), rect);
        if (stray.isEmpty() && ours.after == fresh)
            return;
        // Fusion paints the same call on its own canvas, so a stray counts only where fusion left
        // the pixel transparent.
        const Painting fusions = Paint([&](QPainter *painter) { draw(style->baseStyle(), painter); });
        stray = StrayPixels(ours.image, fusions.image, rect);
        QVERIFY2(stray.isEmpty(),
                 qPrintable(QStringLiteral("painted outside the rectangle or the clip at ") + PointsText(stray)));
        // The state may differ from the baseline only if fusion leaves exactly the same state.
        QVERIFY2(ours.after == fresh || ours.after == fusions.after, "the painter's state was changed");
    }

    // Fails when we give a negative size where fusion's answer differs.
    template<typename Measure>
    void CheckSize(Measure measure, const char *what) const
    {
        // A non-negative answer passes without asking fusion.
        const QSize ours = measure(style);
        if (!IsNegative(ours))
            return;
        const QSize fusions = measure(style->baseStyle());
        // A negative size passes only when fusion gives the same one; the message names the
        // element and our size.
        QVERIFY2(ours == fusions, qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + SizeText(ours)));
    }

    std::shared_ptr<QStyleOption> OptionFor(OptionKind kind, const Variant &variant) const
    {
        std::shared_ptr<QStyleOption> option = MakeOption(kind);
        option->rect = variant.rect;
        option->direction = variant.direction;
        // The extra flag is added to the state the option's constructor set, not put in its place.
        option->state |= variant.extraState;
        return option;
    }

    template<typename Enum, size_t N>
    void AddRows(Entry entry, const PrefixKind (&kinds)[N])
    {
        // Rows are built from the enum's keys through its meta-enum; each surviving key gets one
        // row per variant.
        const QMetaEnum values = QMetaEnum::fromType<Enum>();
        QSet<int> seen;
        for (int i = 0; i < values.keyCount(); ++i) {
            const int value = values.value(i);
            const QByteArray name(values.key(i));
            // Aliases name an element twice; custom bases are no elements.
            if (name.endsWith("CustomBase") || seen.contains(value) || NeedsWidget(name))
                continue;
            seen.insert(value);
            // The row carries the entry, the element's value, the option kind and the variant's
            // index.
            const OptionKind kind = KindOf(name.constData(), kinds);
            for (size_t v = 0; v < variants.size(); ++v) {
                QTest::addRow("%s, %s", name.constData(), qPrintable(variants[v].name))
                    << entry << value << int(kind) << int(v);
            }
        }
    }

    void CheckComplexControl(QStyle::ComplexControl control, const QStyleOptionComplex &option) const
    {
        // The whole control is painted first, then each of its part rectangles is measured.
        CheckPainting([&](const QStyle *s, QPainter *p) { s->drawComplexControl(control, &option, p); }, option.rect);
        const QByteArray controlName(
            QMetaEnum::fromType<QStyle::ComplexControl>().valueToKey(static_cast<int>(control)));
        const QMetaEnum subControls = QMetaEnum::fromType<QStyle::SubControl>();
        for (const auto &prefixes : kSubControlPrefixes) {
            if (controlName != prefixes.first)
                continue;
            for (int i = 0; i < subControls.keyCount(); ++i) {
                // Every sub-control key with the matching prefix is measured, e.g. CC_MdiControls
                // takes each key beginning SC_Mdi.
                if (!QByteArray(subControls.key(i)).startsWith(prefixes.second))
                    continue;
                const auto subControl = QStyle::SubControl(subControls.value(i));
                CheckSize(
                    [&](const QStyle *s) { return s->subControlRect(control, &option, subControl, nullptr).size(); },
                    subControls.key(i));
            }
        }
    }

private slots:
    void initTestCase()
    {
        style = new wzStyle;
        QApplication::setStyle(style);
        // Runs before any data function, so AddRows finds the variants already made.
        variants = Variants();
    }

    void everyEntryPoint_data()
    {
        // Element and kind are stored as ints and cast back to their enums in everyEntryPoint.
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("variant");
        AddRows<QStyle::PrimitiveElement>(Entry::Primitive, kPrimitiveKinds);
        AddRows<QStyle::ControlElement>(Entry::Control, kControlKinds);
        AddRows<QStyle::ComplexControl>(Entry::ComplexControl, kComplexKinds);
        AddRows<QStyle::SubElement>(Entry::SubElement, kSubElementKinds);
        AddRows<QStyle::ContentsType>(Entry::Contents, kContentsKinds);
    }

    void everyEntryPoint()
    {
        QFETCH(Entry, entry);
        QFETCH(int, element);
        QFETCH(int, kind);
        QFETCH(int, variant);
        const Variant &unusual = variants[size_t(variant)];
        // A shared pointer, so the option is deleted as the class MakeOption created.
        const std::shared_ptr<QStyleOption> option = OptionFor(OptionKind(kind), unusual);

        switch (entry) {
        case Entry::Primitive:
            // Primitives must stay within the option's rectangle; controls may use the wider
            // PaintableRect.
            CheckPainting([&](const QStyle *s,
                              QPainter *p) { s->drawPrimitive(QStyle::PrimitiveElement(element), option.get(), p); },
                          option->rect);
            break;
        case Entry::Control:
            CheckPainting(
                [&](const QStyle *s, QPainter *p) { s->drawControl(QStyle::ControlElement(element), option.get(), p); },
                PaintableRect(QStyle::ControlElement(element), *option));
            break;
        case Entry::ComplexControl:
            // The cast holds because every complex-control row got a QStyleOptionComplex or a
            // class derived from it.
            CheckComplexControl(QStyle::ComplexControl(element),
                                *qstyleoption_cast<const QStyleOptionComplex *>(option.get()));
            break;
        case Entry::SubElement:
            CheckSize(
                [&](const QStyle *s) { return s->subElementRect(QStyle::SubElement(element), option.get()).size(); },
                "sub-element rectangle");
            break;
        case Entry::Contents:
            CheckSize(
                [&](const QStyle *s) {
                    // The variant's rectangle size serves as the contents size, so the empty
                    // variant asks for contents of 0 x 0.
                    return s->sizeFromContents(QStyle::ContentsType(element), option.get(), unusual.rect.size());
                },
                "size from contents");
            break;
        }
    }
};

QTEST_MAIN(TestStyleSweep)
#include "tst_stylesweep.moc"
