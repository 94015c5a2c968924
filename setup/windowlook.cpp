#include "setup/windowlook.h"

#include "setup/windowfit.h"
#include "style/wzstyle.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>

namespace {

// DejaVu Sans from fonts-dejavu-core (any sans-serif where it is missing), at
// the size at which every page fits: 10 pixels at 96 DPI, the DPI that the
// window's scale leaves to it on every screen. At 8 points the text of the
// executable-rights button already needs more than its 150 x 30.
const char kDialogFontFamily[] = "DejaVu Sans";
constexpr qreal kDialogFontPointSize = 7.5;

const char kScreenFactorsVariable[] = "QT_SCREEN_SCALE_FACTORS";
const char kDpiAdjustmentVariable[] = "QT_DPI_ADJUSTMENT_POLICY";
const QByteArray kDontAdjustDpi("DontAdjustDpi");
constexpr int kFactorDigits = 6;

} // namespace

void ApplyWindowScale(qreal scale)
{
    // The probe of the screen ran unscaled.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, false);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Fonts and the style's lengths as at 96 DPI, whatever the factor: Qt
    // would otherwise make up for a factor below the DPI with a larger DPI.
    qputenv(kDpiAdjustmentVariable, kDontAdjustDpi);
    if (scale == 1) {
        // Qt takes no screen factor of 1 from its environment; its own factor,
        // the DPI over 96 rounded down, is 1 (below 192 DPI).
        qunsetenv(kScreenFactorsVariable);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
        return;
    }
    // The first screen that Qt lists is the primary one.
    qputenv(kScreenFactorsVariable, QByteArray::number(scale, 'g', kFactorDigits));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void PrepareWindowScaling(int argc, char **argv)
{
    ApplyWindowScale(WindowScale(ProbePrimaryScreen(argc, argv)));
}

void InstallWindowLook()
{
    QApplication::setStyle(new wzStyle);
    QFont font{QLatin1String(kDialogFontFamily)};
    font.setPointSizeF(kDialogFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}
