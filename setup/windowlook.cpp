#include "setup/windowlook.h"

#include "setup/windowfit.h"
#include "style/wzstyle.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>

#include <cmath>

namespace {

// DejaVu Sans from fonts-dejavu-core (any sans-serif where it is missing), at
// the size at which every page fits: 10 pixels at 96 DPI, the DPI that the
// window's scale leaves to it on every screen. At 8 points the text of the
// executable-rights button already needs more than its 150 x 30.
const char kDialogFontFamily[] = "DejaVu Sans";
constexpr qreal kDialogFontPointSize = 7.5;

const char kScaleFactorVariable[] = "QT_SCALE_FACTOR";
// Enough digits to give back the same double.
constexpr int kExactDigits = 17;
constexpr int kFactorSearchSteps = 8;

// Qt scales the window by its own factor for the screen, the DPI over 96
// (which keeps the fonts at 96 DPI), times the global factor: the one that
// gives the scale, exactly where a double can, so that a window at scale 1
// keeps its size to the pixel.
qreal GlobalFactor(qreal screenFactor, qreal scale)
{
    qreal factor = scale / screenFactor;
    for (int step = 0; step < kFactorSearchSteps && factor * screenFactor != scale; ++step)
        factor = std::nextafter(factor, factor * screenFactor < scale ? 2 * factor : 0);
    return factor;
}

} // namespace

void ScaleWindowFor(const ScreenSpace &screen)
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const qreal scale = WindowScale(screen);
    // Unscaled, Qt takes the DPI as a whole number: the window is drawn pixel
    // for pixel as at 96 DPI (with Qt's scaling on, its text would not be).
    const bool asAt96Dpi = scale == 1 && qRound(screen.dpi) == kWindowLayoutDpi;
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, asAt96Dpi);
    if (asAt96Dpi)
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Rounded, 120 DPI would get no scale and 144 DPI twice the size.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    const qreal factor = GlobalFactor(screen.dpi / kWindowLayoutDpi, scale);
    bool given = false;
    const qreal desktopFactor = qEnvironmentVariable(kScaleFactorVariable).toDouble(&given);
    qputenv(kScaleFactorVariable,
            QByteArray::number(given && desktopFactor > 0 ? factor * desktopFactor : factor, 'g', kExactDigits));
}

void PrepareWindowScaling(int argc, char **argv)
{
    ScaleWindowFor(ProbePrimaryScreen(argc, argv));
}

void InstallWindowLook()
{
    QApplication::setStyle(new wzStyle);
    QFont font{QLatin1String(kDialogFontFamily)};
    font.setPointSizeF(kDialogFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}
