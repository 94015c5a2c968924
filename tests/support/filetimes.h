#pragma once

#include <QString>

#include <ctime>

// A file's last write on the host, in whole seconds.
time_t ModificationTime(const QString &hostPath);
// Its last access, in whole seconds.
time_t AccessTime(const QString &hostPath);
void SetModificationTime(const QString &hostPath, time_t seconds);
