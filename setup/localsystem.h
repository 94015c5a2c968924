#pragma once

#include "foundation/fixedstring.h"

#include <QString>

// Facts about the machine the window runs on, for the share-on-a-workstation
// question of a fresh installation.

// The local computer's name: GetComputerNameW's answer read by
// LocalHostNameOf, empty when the call fails.
CFixedString<500> GetLocalHostName();

// The name cut before its first '.' (one at the very start stays); an empty
// name or "localhost" in any case becomes "NoHostNameSet_". Only the low byte
// of each unit is kept, at most 499 of them.
CFixedString<500> LocalHostNameOf(const QString &computerName);

// Whether the system is a workstation edition, whose shares take only a few
// connections.
bool IsWorkstationEdition();
