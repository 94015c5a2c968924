/*
 * Answers the style's standard icons: title-bar and dock-widget close buttons, and the title bar's
 * normal-size button together with SP_FileDialogStart, get pixmaps made from the two pictures
 * below. Every other icon is the base style's pixmap wrapped in a QIcon.
 */
#include "style/wzstyle.h"

#include <QPixmap>

namespace {

// Title-bar pictures of 13 x 11 pixels; turned into pixmaps only on request,
// when the application object exists.
const char *const closeButtonPicture[] = {
    "13 11 2 1",
    "# c #222222",
    ". c #888888",
    ".............",
    "..##......##.",
    "...##....##..",
    "....##..##...",
    ".....####....",
    "......##.....",
    ".....####....",
    "....##..##...",
    "...##....##..",
    "..##......##.",
    ".............",
};

const char *const restoreButtonPicture[] = {
    "13 11 4 1",
    "# c #222222",
    "- c #444444",
    "+ c #BBBBBB",
    ". c #888888",
    ".............",
    ".....-------.",
    ".....-------.",
    ".....-.....-.",
    ".#######...-.",
    ".#######...-.",
    ".#+++++#----.",
    ".#+++++#.....",
    ".#+++++#.....",
    ".#######.....",
    ".............",
};

} // namespace

QIcon wzStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *opt, const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        // A new pixmap is built from the picture on every call; nothing is cached.
        return QIcon(QPixmap(closeButtonPicture));
    case SP_TitleBarNormalButton:
    case SP_FileDialogStart:
        return QIcon(QPixmap(restoreButtonPicture));
    default:
        // The base style's standardPixmap is asked, so these icons hold a single pixmap rather
        // than the base style's whole icon.
        return QIcon(baseStyle()->standardPixmap(standardIcon, opt, widget));
    }
}
