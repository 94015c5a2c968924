#include "setup/windowfit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

const QSize kWindowLayoutSize(1024, 733);
// Title bars of common window managers are 20 to 30 pixels high (openbox's
// frame takes 2 x 25); with this much room the window fits 768 lines at 96 DPI.
const QSize kFrameAllowance(8, 32);

namespace {

// Xvfb, for one, reports 96.11 DPI; a scale that close to 1 only blurs.
constexpr qreal kUnscaledTolerance = 0.05;
// At a fractional scale Qt rounds the window's position in both directions.
constexpr int kRoundingSlack = 2;

qreal FitScale(const QRect &available)
{
    const QSize room = available.size() - kFrameAllowance - QSize(kRoundingSlack, kRoundingSlack);
    return std::min(qreal(room.width()) / kWindowLayoutSize.width(), qreal(room.height()) / kWindowLayoutSize.height());
}

} // namespace

ScreenSpace ProbePrimaryScreen(int argc, char **argv)
{
    // The application takes its own options out of the list it is given.
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int count = argc;
    // Unscaled, the screen reports its own pixels and the platform's DPI.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    const QGuiApplication probe(count, arguments.data());
    ScreenSpace space;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        space.available = screen->availableGeometry();
        space.dpi = screen->logicalDotsPerInchX();
    }
    return space;
}

qreal WindowScale(const ScreenSpace &screen)
{
    const qreal scale = std::min(screen.dpi / kWindowLayoutDpi, std::max(FitScale(screen.available), qreal(1)));
    return std::abs(scale - 1) <= kUnscaledTolerance ? 1 : scale;
}

QPoint FramePosition(const QRect &available, const QSize &frame)
{
    return available.topLeft()
           + QPoint(std::max(0, (available.width() - frame.width()) / 2),
                    std::max(0, (available.height() - frame.height()) / 2));
}
