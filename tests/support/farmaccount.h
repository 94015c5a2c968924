#pragma once

#include <QString>

// The confinement tests act as the unprivileged account nobody. Its primary
// group has another name on each system (nogroup on Debian, nobody on others),
// so it is named by number: "--regid=" + FarmAccountGroup() for setpriv. Empty
// when there is no account nobody.
QString FarmAccountGroup();
