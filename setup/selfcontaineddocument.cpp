/*
 * Keeps a rich-text document from reaching anything outside its own text. loadResource answers
 * every request with an empty value, and a handler registered on the layout replaces the picture
 * handler, so images take no space and draw nothing.
 */
#include "setup/selfcontaineddocument.h"

#include <QAbstractTextDocumentLayout>
#include <QTextObjectInterface>

namespace {

// Takes the place of Qt's picture handler: no size, nothing drawn, nothing read.
class NoPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return QSizeF(); }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

} // namespace

SelfContainedDocument::SelfContainedDocument(QObject *parent)
    : QTextDocument(parent)
{
    QAbstractTextDocumentLayout *layout = documentLayout();
    // The layout becomes the handler's QObject parent and so deletes it.
    layout->registerHandler(QTextFormat::ImageObject, new NoPictures(layout));
}

QVariant SelfContainedDocument::loadResource(int, const QUrl &)
{
    return QVariant();
}

#include "selfcontaineddocument.moc"
