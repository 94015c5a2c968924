/*
 * Registers the embedded resources and reads one resource's content uncompressed.
 */
#include "foundation/resources.h"

#include <QResource>
#include <QtGlobal>

void RegisterResources()
{
    Q_INIT_RESOURCE(resources);
}

QByteArray ResourceContent(const QString &resourcePath)
{
    return QResource(resourcePath).uncompressedData();
}
