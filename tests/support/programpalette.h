/*
 * Keeps the expected dark palette as a table of roles, each with three group colours, and derives
 * named constants from it at compile time through Colour. Tests compare widget colours against
 * these values, so a change to the program's palette has to be repeated in kEntries.
 */
#pragma once

#include <QPalette>
#include <QRgb>

// The program's dark palette as the style tests expect it: the one place
// where its colours are written down for them.
namespace ProgramPalette {

// One row per colour role: its colour in the Active, Inactive and Disabled groups, as ARGB values.
struct Entry
{
    QPalette::ColorRole role;
    QRgb active;
    QRgb inactive;
    QRgb disabled;
};

constexpr Entry kEntries[] = {
    {QPalette::WindowText, 0xffbbbbbb, 0xffbbbbbb, 0xff222222},
    {QPalette::Button, 0xff555555, 0xff555555, 0xff333333},
    {QPalette::Light, 0xffcccccc, 0xffcccccc, 0xff666666},
    {QPalette::Midlight, 0xff82807a, 0xff82807a, 0xff82807a},
    {QPalette::Dark, 0xff666666, 0xff666666, 0xff2c2c2c},
    {QPalette::Mid, 0xff212121, 0xff212121, 0xff212121},
    {QPalette::Text, 0xffbbbbbb, 0xffbbbbbb, 0xff666666},
    {QPalette::BrightText, 0xffffffff, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xffbbbbbb, 0xffbbbbbb, 0xff444444},
    {QPalette::Base, 0xff2a2a2a, 0xff2a2a2a, 0xff333333},
    {QPalette::Window, 0xff444444, 0xff444444, 0xff444444},
    {QPalette::Shadow, 0xff000000, 0xff666666, 0xff666666},
    {QPalette::Highlight, 0xff99aecc, 0xff99aecc, 0xff5675cc},
    {QPalette::HighlightedText, 0xff333333, 0xff333333, 0xffaaaaaa},
    {QPalette::Link, 0xff0000ee, 0xff0000ee, 0xff0000ee},
    {QPalette::LinkVisited, 0xff52188b, 0xff52188b, 0xff52188b},
    // Base made 130 % lighter, as drawn in 8 bits per channel.
    {QPalette::AlternateBase, 0xff373737, 0xff373737, 0xff424242},
};

// A linear search over kEntries that also works in constant expressions. Any group other than
// Disabled or Inactive, Active included, takes the active column. For example, Colour(Inactive,
// Shadow) finds the Shadow row and returns its inactive value, which differs from its active one.
constexpr QRgb Colour(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    for (const Entry &entry : kEntries) {
        if (entry.role == role)
            return group == QPalette::Disabled   ? entry.disabled
                   : group == QPalette::Inactive ? entry.inactive
                                                 : entry.active;
    }
    // A role missing from the table gives 0, a fully transparent black, rather than a compile
    // error.
    return 0;
}

// The colours the tests meet most, of the Active group unless named otherwise.
constexpr QRgb kWindow = Colour(QPalette::Active, QPalette::Window);
constexpr QRgb kWindowText = Colour(QPalette::Active, QPalette::WindowText);
constexpr QRgb kButton = Colour(QPalette::Active, QPalette::Button);
constexpr QRgb kButtonText = Colour(QPalette::Active, QPalette::ButtonText);
constexpr QRgb kBase = Colour(QPalette::Active, QPalette::Base);
constexpr QRgb kLight = Colour(QPalette::Active, QPalette::Light);
constexpr QRgb kDark = Colour(QPalette::Active, QPalette::Dark);
constexpr QRgb kHighlight = Colour(QPalette::Active, QPalette::Highlight);
constexpr QRgb kDisabledLight = Colour(QPalette::Disabled, QPalette::Light);
constexpr QRgb kInactiveShadow = Colour(QPalette::Inactive, QPalette::Shadow);

}  // namespace ProgramPalette
