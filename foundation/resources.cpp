#include "foundation/resources.h"

#include <QtGlobal>

void RegisterResources()
{
    Q_INIT_RESOURCE(resources);
}
