/*
 * Turns Win32 error codes and structured-exception codes into one-line texts held in fixed-size
 * strings. The error functions first try texts of their own. Next they try the system message for
 * the code, trimmed of its line end, prefixed with the number and given a full stop. After that
 * they fall back to the exception texts and finally to the bare number. Exception codes are looked
 * up first in a built-in table, then in the message table of the loaded ntdll module. The error
 * functions turn line breaks into blanks in whatever text they end with.
 */
#include "foundation/errortext.h"

#include "platform/win32.h"

#include <cstdio>
#include <cstring>

namespace {

// The language passed to every FormatMessage call here.
constexpr DWORD kDefaultLanguage = 0x400;
// The size of each message buffer in characters of its type, passed as FormatMessage's capacity.
constexpr DWORD kMessageCapacity = 500;

struct ExceptionText
{
    std::uint32_t code;
    const char *text;
};

// Exception codes with texts of their own. A code that is not listed goes on to the system's
// message table.
constexpr ExceptionText kExceptionTexts[] = {
    {0x80000002, "EXCEPTION: The thread tried to read or write data that is misaligned on hardware that does not provide alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on 4-byte boundaries, and so on."},
    {0x80000003, "EXCEPTION: A breakpoint was encountered."},
    {0x80000004, "EXCEPTION: A trace trap or other single-instruction mechanism signaled that one instruction has been executed."},
    {0xC0000005, "EXCEPTION: The thread tried to read from or write to a virtual address for which it does not have the appropriate access. (Possible NULL Pointer)"},
    {0xC0000006, "EXCEPTION: The thread tried to access a page that was not present, and the system was unable to load the page. For example, this exception might occur if a network connection is lost while running a program over the network."},
    {0xC000001D, "EXCEPTION: The thread tried to execute an invalid instruction."},
    {0xC0000025, "EXCEPTION: The thread tried to continue execution after a noncontinuable exception occurred."},
    {0xC0000026, "EXCEPTION: An exception handler returned an invalid disposition to the exception dispatcher. Programmers using a high-level language such as C should never encounter this exception."},
    {0xC000008C, "EXCEPTION: The thread tried to access an array element that is out of bounds and the underlying hardware supports bounds checking."},
    {0xC000008D, "EXCEPTION: One of the operands in a floating-point operation is denormal. A denormal value is one that is too small to represent as a standard floating-point value."},
    {0xC000008E, "EXCEPTION: The thread tried to divide a floating-point value by a floating-point divisor of zero."},
    {0xC000008F, "EXCEPTION: The result of a floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090, "EXCEPTION: This exception represents any floating-point exception not included in this list."},
    {0xC0000091, "EXCEPTION: The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type."},
    {0xC0000092, "EXCEPTION: The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093, "EXCEPTION: The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type."},
    {0xC0000094, "EXCEPTION: The thread tried to divide an integer value by an integer divisor of zero."},
    {0xC0000095, "EXCEPTION: The result of an integer operation caused a carry out of the most significant bit of the result."},
    {0xC0000096, "EXCEPTION: The thread tried to execute an instruction whose operation is not allowed in the current machine mode."},
    {0xC00000FD, "EXCEPTION: The thread used up its stack."},
    {0xC06D007E, "EXCEPTION: Required module (DLL library) not found."},
};

// Codes whose system messages are unhelpful or missing get texts of our own.
const char *FixedErrorText(std::int32_t code)
{
    // Every other code returns null and sends the caller on to the system message.
    switch (static_cast<DWORD>(code)) {
    case ERROR_SUCCESS:
        return "No Error.";
    case ERROR_MOD_NOT_FOUND:
        return "A DLL is missing.";
    case ERROR_BAD_IMPERSONATION_LEVEL:
        return "Either a required impersonation level was not provided, or the provided "
               "impersonation level is invalid.";
    default:
        return nullptr;
    }
}

const char *FixedExceptionText(std::uint32_t code)
{
    // A linear search in which the first entry with an equal code wins.
    for (const ExceptionText &entry : kExceptionTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

// System messages end in CR LF; one line feed and then one carriage return go.
template <typename Unit>
DWORD WithoutLineEnd(const Unit *message, DWORD count)
{
    // "Done.\r\n" with count 7 loses the LF, then the CR, and gives 5. A message without a line
    // end keeps its count, and 0 stays 0.
    if (count > 0 && message[count - 1] == '\n')
        --count;
    if (count > 0 && message[count - 1] == '\r')
        --count;
    return count;
}

// A system message is a sentence, which may bring its full stop along.
template <typename Unit>
bool EndsSentence(const Unit *message, DWORD count)
{
    return count > 0 && message[count - 1] == '.';
}

template <typename Unit>
void LineBreaksToBlanks(Unit *text, int length)
{
    // Each LF and each CR becomes a blank in place, so a multi-line message stays on one line with
    // its length unchanged.
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n')
            text[i] = ' ';
    }
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\r')
            text[i] = ' ';
    }
}

// The length of a text that snprintf wrote into the buffer of a fixed string.
template <int N>
void TakeFormattedLength(CFixedString<N> &text)
{
    // snprintf returns the length it wanted rather than the length it wrote, so the length is
    // measured in the buffer. strnlen stops at N when no terminator is found.
    text.SetLength(static_cast<std::int16_t>(strnlen(text.text, N)));
}

template <int N>
void AppendBytes(CFixedWString<N> &text, const char *bytes)
{
    // The bytes are widened by the fixed wide string's constructor before they are appended.
    const CFixedWString<N> widened(bytes);
    text.Append(widened.text, widened.length);
}

} // namespace

CFixedWString<500> GetErrorTextW(std::int32_t code)
{
    CFixedWString<500> result;
    // The last error is read here, before any call below could change it.
    if (code == kLastErrorCode)
        code = static_cast<std::int32_t>(GetLastError());

    if (const char *fixed = FixedErrorText(code)) {
        result = fixed;
        return result;
    }

    WCHAR message[kMessageCapacity];
    // FormatMessageW returns 0 when the system has no message for the code, so count is 0 and the
    // exception texts are tried.
    const DWORD count = WithoutLineEnd(
        message, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(code),
                                kDefaultLanguage, message, kMessageCapacity, nullptr));
    if (count > 0) {
        char prefix[32];
        // The number is printed signed, as the caller passed it.
        std::snprintf(prefix, sizeof prefix, "Error %d: ", code);
        AppendBytes(result, prefix);
        result.Append(message, static_cast<int>(count));
        // A full stop is added only when the message lacks one.
        if (!EndsSentence(message, count))
            AppendBytes(result, ".");
    } else {
        // A code with no system error message may be an exception code, and the cast keeps its
        // bits.
        result = ExceptionCodeText(static_cast<std::uint32_t>(code)).text;
        if (result.IsEmpty()) {
            char fallback[32];
            std::snprintf(fallback, sizeof fallback, "Error %d.", code);
            result = fallback;
        }
    }
    LineBreaksToBlanks(result.text, result.length);
    return result;
}

CFixedString<250> GetLastErrorText()
{
    CFixedString<250> result;
    // Read first, so that the calls below cannot replace the error being described.
    const std::int32_t code = static_cast<std::int32_t>(GetLastError());

    if (const char *fixed = FixedErrorText(code))
        return CFixedString<250>(fixed);

    char message[kMessageCapacity];
    const DWORD count = WithoutLineEnd(
        message, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(code),
                                kDefaultLanguage, message, kMessageCapacity, nullptr));
    if (count > 0) {
        // %.*s takes exactly count characters, because the trimmed message has no terminator at
        // count. snprintf cuts the whole line to the 250-byte buffer and keeps room for the
        // terminator.
        std::snprintf(result.text, sizeof result.text, "Error %d: %.*s%s", code, static_cast<int>(count),
                      message, EndsSentence(message, count) ? "" : ".");
        TakeFormattedLength(result);
    } else {
        result = CFixedString<250>(ExceptionCodeText(static_cast<std::uint32_t>(code)).text);
        if (result.IsEmpty()) {
            std::snprintf(result.text, sizeof result.text, "Error %d.", code);
            TakeFormattedLength(result);
        }
    }
    LineBreaksToBlanks(result.text, result.length);
    return result;
}

CFixedString<500> ExceptionCodeText(std::uint32_t code)
{
    // Table texts come before any system lookup.
    if (const char *fixed = FixedExceptionText(code))
        return CFixedString<500>(fixed);

    CFixedString<500> result;
    char message[kMessageCapacity];
    // The handle comes from the module already loaded in the process, without loading it or adding
    // a reference.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const DWORD count = WithoutLineEnd(
        message, FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, ntdll,
                                code, kDefaultLanguage, message, kMessageCapacity, nullptr));
    if (count > 0) {
        // The copied bytes stop at count, so the length is set from count rather than measured.
        std::memcpy(result.text, message, count);
        result.SetLength(static_cast<std::int16_t>(count));
    } else {
        // The code prints as a signed number, so a code with the top bit set shows as negative.
        std::snprintf(result.text, sizeof result.text, "ERROR code %d. (No system message found)",
                      static_cast<std::int32_t>(code));
        TakeFormattedLength(result);
    }
    return result;
}
