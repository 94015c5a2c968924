#pragma once

#include "foundation/fixedstring.h"

#include <cstdint>

// One-line texts for Win32 error codes and structured-exception codes. None of
// them uses heap memory, and none fails: every code gets a text.

// The code that stands for the calling thread's last error.
constexpr std::int32_t kLastErrorCode = -1;

CFixedWString<500> GetErrorTextW(std::int32_t code);

// The text of the calling thread's last error, cut at 250 bytes.
CFixedString<250> GetLastErrorText();

CFixedString<500> ExceptionCodeText(std::uint32_t code);
