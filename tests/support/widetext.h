#pragma once

#include "platform/win32types.h"

#include <QString>

// The text as the layer's calls take it; valid while the text lives.
inline LPCWSTR Wide(const QString &text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}
