#include "setup/windowlook.h"

#include "style/wzstyle.h"

#include <QApplication>
#include <QFont>

namespace {

// DejaVu Sans from fonts-dejavu-core (any sans-serif where it is missing), at
// the size at which every page fits: 10 pixels at 96 DPI. At 8 points the
// text of the executable-rights button already needs more than its 150 x 30.
const char kDialogFontFamily[] = "DejaVu Sans";
constexpr qreal kDialogFontPointSize = 7.5;

} // namespace

void InstallWindowLook()
{
    QApplication::setStyle(new wzStyle);
    QFont font{QLatin1String(kDialogFontFamily)};
    font.setPointSizeF(kDialogFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}
