#pragma once

#include <QString>

#include <sys/types.h>

// The permission bits of a file as the host keeps them; 0 when it is missing.
mode_t ModeOf(const QString &hostPath);
