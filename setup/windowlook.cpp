#include "setup/windowlook.h"

#include "style/wzstyle.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>

namespace {

// DejaVu Sans from fonts-dejavu-core (any sans-serif where it is missing), at
// the size at which every page fits: 10 pixels at 96 DPI, the DPI that the
// window's scale leaves to it on every screen. At 8 points the text of the
// executable-rights button already needs more than its 150 x 30.
const char kDialogFontFamily[] = "DejaVu Sans";
constexpr qreal kDialogFontPointSize = 7.5;

} // namespace

void PrepareWindowScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Rounded, 120 DPI would get no scale and 144 DPI twice the size.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void InstallWindowLook()
{
    QApplication::setStyle(new wzStyle);
    QFont font{QLatin1String(kDialogFontFamily)};
    font.setPointSizeF(kDialogFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}
