// Draws the four pictures that the setup program embeds: the start page, the
// logo and the stamp of the side column, and the summary page's footer.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Palette shared by all four pictures.
const QColor kDeepBlue(0x26, 0x31, 0x3d);
const QColor kNight(0x0c, 0x11, 0x17);
const QColor kTeal(0x2f, 0xb3, 0xc6);
const QColor kOrange(0xf2, 0x8c, 0x28);
const QColor kLightText(0xe8, 0xee, 0xf4);
const QColor kMutedText(0x9f, 0xb3, 0xc8);

QFont Font(int pixelSize, bool bold, qreal letterSpacing = 0)
{
    // QFont falls back to another installed family when this one is missing, so the text can
    // differ between machines.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Zero keeps the font's own spacing; any other value adds that many pixels between letters.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// The product mark: a V of two bands, teal and orange, under a white diamond.
void DrawMark(QPainter &painter, const QRectF &box)
{
    // Maps fractions of the box to points: for the box (90, 190, 150, 150), at(0.5, 1) gives (165,
    // 340).
    auto at = [&box](qreal x, qreal y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    // Saved and restored so the empty pen and the band brushes do not carry over to the caller's
    // later drawing.
    painter.save();
    painter.setPen(Qt::NoPen);

    QLinearGradient left(at(0, 0), at(0.5, 1));
    left.setColorAt(0, kTeal.lighter(120));
    left.setColorAt(1, kTeal.darker(140));
    painter.setBrush(left);
    // Both bands end at the same two points, (0.5, 0.72) and (0.5, 1), so they meet at the bottom
    // centre of the box.
    painter.drawPolygon(QPolygonF({at(0, 0.1), at(0.25, 0.1), at(0.5, 0.72), at(0.5, 1)}));

    QLinearGradient right(at(1, 0), at(0.5, 1));
    right.setColorAt(0, kOrange.lighter(115));
    right.setColorAt(1, kOrange.darker(140));
    painter.setBrush(right);
    painter.drawPolygon(QPolygonF({at(1, 0.1), at(0.75, 0.1), at(0.5, 0.72), at(0.5, 1)}));

    painter.setBrush(kLightText);
    painter.drawPolygon(QPolygonF({at(0.5, 0.1), at(0.6, 0.25), at(0.5, 0.4), at(0.4, 0.25)}));
    painter.restore();
}

QImage TransparentImage(int width, int height)
{
    // Premultiplied ARGB filled with transparency leaves every pixel that is not painted
    // see-through.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage StartPage()
{
    QImage image = TransparentImage(1024, 600);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath card;
    card.addRoundedRect(QRectF(image.rect()), 18, 18);
    // The clip to a rounded rectangle with radius 18 keeps the four corners transparent under
    // every later fill.
    painter.setClipPath(card);
    QLinearGradient background(0, 0, 1024, 600);
    background.setColorAt(0, kDeepBlue);
    background.setColorAt(1, kNight);
    painter.fillRect(image.rect(), background);

    QRadialGradient glow(QPointF(860, 140), 420);
    glow.setColorAt(0, QColor(kTeal.red(), kTeal.green(), kTeal.blue(), 70));
    glow.setColorAt(1, Qt::transparent);
    painter.fillRect(image.rect(), glow);

    // Render tiles fading in towards the right.
    for (int x = 560; x < 1024; x += 48) {
        for (int y = 24; y < 600; y += 48) {
            // Tiles grow more opaque towards the right: x = 560 gives alpha 6, x = 608 gives 8,
            // and the last column at x = 992 gives 6 + 432 / 24 = 24.
            const int alpha = 6 + (x - 560) / 24;
            painter.fillRect(QRectF(x, y, 40, 40), QColor(255, 255, 255, alpha));
        }
    }

    DrawMark(painter, QRectF(90, 190, 150, 150));
    painter.setPen(kLightText);
    painter.setFont(Font(92, true));
    painter.drawText(QPointF(270, 305), QStringLiteral("Vantreo"));
    painter.setPen(kMutedText);
    painter.setFont(Font(26, false));
    painter.drawText(QPointF(276, 350), QStringLiteral("Render farm setup and update"));
    painter.setPen(kMutedText.darker(150));
    painter.setFont(Font(16, false, 2));
    painter.drawText(QPointF(40, 566), QStringLiteral("KORVELIX"));
    return image;
}

QImage Logo()
{
    QImage image = TransparentImage(100, 128);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawMark(painter, QRectF(14, 6, 72, 72));
    painter.setPen(kLightText);
    painter.setFont(Font(19, true));
    painter.drawText(QRectF(0, 86, 100, 34), Qt::AlignCenter, QStringLiteral("Vantreo"));
    return image;
}

QImage Stamp()
{
    QImage image = TransparentImage(100, 100);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre and rotating by -12 degrees tilts every later shape and text
    // around the middle of the image.
    painter.translate(50, 50);
    painter.rotate(-12);
    painter.setBrush(QColor(kNight.red(), kNight.green(), kNight.blue(), 170));
    painter.setPen(QPen(kOrange, 4));
    // Radius 45 plus half the 4-pixel pen reaches 47, so the ring fits inside the 100-pixel
    // square.
    painter.drawEllipse(QPointF(0, 0), 45, 45);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kOrange, 1.5));
    painter.drawEllipse(QPointF(0, 0), 38, 38);
    painter.setPen(kLightText);
    painter.setFont(Font(36, true));
    painter.drawText(QRectF(-40, -32, 80, 44), Qt::AlignCenter, QStringLiteral("20"));
    painter.setPen(kOrange);
    painter.setFont(Font(11, true, 1.5));
    painter.drawText(QRectF(-40, 10, 80, 18), Qt::AlignCenter, QStringLiteral("YEARS"));
    return image;
}

QImage Footer()
{
    // An opaque format without a fill is enough, because the full-size gradient fill next covers
    // every pixel.
    QImage image(1024, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 1024, 0);
    background.setColorAt(0, kNight);
    background.setColorAt(0.5, kDeepBlue);
    background.setColorAt(1, kNight);
    painter.fillRect(image.rect(), background);

    QLinearGradient accent(0, 0, 1024, 0);
    accent.setColorAt(0, kTeal);
    accent.setColorAt(1, kOrange);
    painter.fillRect(QRect(0, 0, 1024, 3), accent);

    DrawMark(painter, QRectF(28, 26, 48, 48));
    painter.setPen(kLightText);
    painter.setFont(Font(26, true));
    painter.drawText(QPointF(92, 61), QStringLiteral("Vantreo"));
    painter.setPen(kMutedText);
    painter.setFont(Font(14, false));
    // The text box ends at 996, which leaves a 28-pixel right margin, the same as the mark's left
    // inset.
    painter.drawText(QRectF(0, 0, 996, 100), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Render farm management by Korvelix"));
    return image;
}

bool Save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Created before the argument check because text drawing with QFont needs a running
    // QGuiApplication.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: resourcemaker OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The && chain stops at the first failed save, so the later pictures are not written and the
    // exit status is 1.
    const bool saved = Save(StartPage(), folder, QStringLiteral("page_start.png"))
                       && Save(Logo(), folder, QStringLiteral("Vantreo_Logo.png"))
                       && Save(Stamp(), folder, QStringLiteral("stamp_20years.png"))
                       && Save(Footer(), folder, QStringLiteral("footer.png"));
    return saved ? 0 : 1;
}
