#include "setup/selfcontaineddocument.h"

QVariant SelfContainedDocument::loadResource(int, const QUrl &)
{
    return QVariant();
}
