/*
 * Sets up the dark scheme: the constructor marks it as the scheme in force, puts fusion underneath
 * and installs the dark palette application-wide, and standardPalette hands out the same palette,
 * built afresh from a table of role colours on each call.
 */
#include "style/wzstyle.h"

#include <QApplication>
#include <QStyleFactory>

const CFixedString<25> kTableWidgetClassName("QTableWidget");

namespace {

// Only the constructor writes these: the dark scheme is the one in force.
bool themeLight = false;
bool themeDark = false;

// One colour role's colours for the active, inactive and disabled groups.
struct PaletteEntry
{
    QPalette::ColorRole role;
    QRgb active;
    QRgb inactive;
    QRgb disabled;
};

const PaletteEntry kDarkPalette[] = {
    {QPalette::WindowText, 0xbbbbbb, 0xbbbbbb, 0x222222},
    {QPalette::Button, 0x555555, 0x555555, 0x333333},
    {QPalette::Light, 0xcccccc, 0xcccccc, 0x666666},
    {QPalette::Midlight, 0x82807a, 0x82807a, 0x82807a},
    {QPalette::Dark, 0x666666, 0x666666, 0x2c2c2c},
    {QPalette::Mid, 0x212121, 0x212121, 0x212121},
    {QPalette::Text, 0xbbbbbb, 0xbbbbbb, 0x666666},
    {QPalette::BrightText, 0xffffff, 0xffffff, 0xffffff},
    {QPalette::ButtonText, 0xbbbbbb, 0xbbbbbb, 0x444444},
    {QPalette::Base, 0x2a2a2a, 0x2a2a2a, 0x333333},
    {QPalette::Window, 0x444444, 0x444444, 0x444444},
    {QPalette::Shadow, 0x000000, 0x666666, 0x666666},
    {QPalette::Highlight, 0x99aecc, 0x99aecc, 0x5675cc},
    {QPalette::HighlightedText, 0x333333, 0x333333, 0xaaaaaa},
    {QPalette::Link, 0x0000ee, 0x0000ee, 0x0000ee},
    {QPalette::LinkVisited, 0x52188b, 0x52188b, 0x52188b},
};

QPalette BuildDarkPalette()
{
    // Starts as a copy of the application palette: the roles not set here
    // (tool tips, placeholder text) keep the platform's colours.
    QPalette palette;
    for (const PaletteEntry &entry : kDarkPalette) {
        palette.setBrush(QPalette::Active, entry.role, QColor(entry.active));
        palette.setBrush(QPalette::Inactive, entry.role, QColor(entry.inactive));
        palette.setBrush(QPalette::Disabled, entry.role, QColor(entry.disabled));
    }
    // AlternateBase follows each group's Base made 30% lighter, so it has to be set after the
    // table has filled Base.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::AlternateBase, palette.color(group, QPalette::Base).lighter(130));
    return palette;
}

} // namespace

bool IsThemeLight()
{
    return themeLight;
}

bool IsThemeDark()
{
    return themeDark;
}

QPalette wzBuildPalette()
{
    return BuildDarkPalette();
}

wzStyle::wzStyle()
{
    themeLight = false;
    themeDark = true;
    // QProxyStyle takes ownership of the created fusion style.
    setBaseStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setPalette(wzBuildPalette());
    searchColour = QColor(0, 128, 0, 128);
    // The global strut is the smallest size given to interactive widgets.
    QApplication::setGlobalStrut(QSize(3, 3));
}

wzStyle::~wzStyle() = default;

// The same palette the constructor installs, so resetting to the standard palette keeps the dark
// scheme.
QPalette wzStyle::standardPalette() const
{
    return wzBuildPalette();
}
