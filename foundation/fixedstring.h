/*
 * Fixed-capacity 8-bit and UTF-16 strings held by value, for paths and texts passed to Win32
 * calls, plus the path limits they are sized by. Each keeps a length and a buffer one unit longer
 * than its capacity, and the operations here keep a zero at text[length]. Text that would exceed
 * the capacity is cut silently rather than failing. CWidePath adds the long-path prefix room to
 * the 500-unit limit; CAnsiPath holds an 8-bit path.
 */
#pragma once

#include "platform/win32.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Case-insensitive operations fold only a to z: Qt may switch the C locale to
// the user's, and toupper() would then change bytes beyond ASCII as well.
constexpr int FoldedAsciiLetter(int c)
{
    // Subtracting 32 maps 'a' (97) to 'A' (65); every other value, negative char values from bytes
    // above 127 included, passes through.
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// Paths handed to the wide Win32 calls hold at most 500 units, not counting
// the long-path prefix, which takes at most 6 more ("\\?\UNC" in place of
// one backslash); paths handed to the 8-bit calls at most 250 bytes.
constexpr int kMaxPathLength = 500;
// Sizes CWidePath at 506 units plus its terminator.
constexpr int kLongPathPrefixRoom = 6;
constexpr int kMaxAnsiPathLength = 250;

// Short 8-bit texts (ANSI code page) held by value without heap memory. Text
// beyond the capacity N is cut without notice; the byte at `length` is always 0.
template <int N>
class CFixedString
{
public:
    std::uint16_t length;
    // N + 1 bytes leave room for the terminator at text[N].
    char text[N + 1];

    CFixedString(const char *source = nullptr)
    {
        Clear();
        if (!source)
            return;
        // strnlen stops at N, so with N = 250 a 300-byte source keeps its first 250 bytes; the
        // rest stays zero from Clear.
        length = static_cast<std::uint16_t>(strnlen(source, N));
        std::memcpy(text, source, length);
    }

    void Clear()
    {
        length = 0;
        std::memset(text, 0, sizeof text);
    }

    // Zeroes the N + 1 - length bytes from the terminator on, so no old bytes remain past the
    // text.
    void ZeroTail() { std::memset(text + length, 0, N + 1 - length); }

    bool IsEmpty() const { return length == 0; }

    // SetLength(-5) empties, and SetLength(600) with N = 250 gives 250; bytes before the new
    // length stay as they are.
    void SetLength(std::int16_t count)
    {
        length = count < 0 ? 0 : static_cast<std::uint16_t>(count > N ? N : count);
        text[length] = 0;
    }

    // Re-reads the length from the terminator after the text was written directly.
    void UpdateLength()
    {
        // Only the first 250 bytes are scanned; without a zero there, the length is 250 and a zero
        // is written at text[250].
        static_assert(N >= kMaxAnsiPathLength, "UpdateLength reads a whole 8-bit path");
        const void *zero = std::memchr(text, 0, kMaxAnsiPathLength);
        length = static_cast<std::uint16_t>(zero ? static_cast<const char *>(zero) - text : kMaxAnsiPathLength);
        text[length] = 0;
    }

    void ToUpper()
    {
        for (int i = 0; i < length; ++i)
            text[i] = UpperChar(text[i]);
    }

    int IndexOfNoCase(char c) const
    {
        const char upper = UpperChar(c);
        for (int i = 0; i < length; ++i) {
            if (UpperChar(text[i]) == upper)
                return i;
        }
        return -1;
    }

    template <int M>
    int CompareNoCase(const CFixedString<M> &other) const
    {
        // Only the shorter length is compared unit by unit.
        const int shorter = length < other.length ? length : other.length;
        for (int i = 0; i < shorter; ++i) {
            // Bytes compare as unsigned, so a byte above 127 sorts after ASCII.
            const int difference = static_cast<unsigned char>(UpperChar(text[i]))
                                   - static_cast<unsigned char>(UpperChar(other.text[i]));
            if (difference != 0)
                return difference;
        }
        // Equal prefixes order by length: "ab" against "ABC" gives 2 - 3 = -1.
        return int(length) - int(other.length);
    }

    template <int M>
    int FindNoCase(const CFixedString<M> &needle, int start) const
    {
        // An empty needle is never found.
        if (needle.IsEmpty())
            return -1;
        if (start < 0)
            start = 0;
        // No room from start: length 5, needle 3 and start 3 give 3 > 2, so -1.
        if (start > length - needle.length)
            return -1;
        // Equal lengths leave position 0 only, and start passed the check above only as 0.
        if (needle.length == length)
            return CompareNoCase(needle) == 0 ? 0 : -1;

        // Uppercased copies leave both originals unchanged.
        CFixedString<N> haystack(*this);
        CFixedString<M> upperNeedle(needle);
        haystack.ToUpper();
        upperNeedle.ToUpper();
        const int width = upperNeedle.length;
        // A rolling byte sum filters positions: each step drops the byte leaving the window and
        // adds the one entering, and memcmp runs only on equal sums. Needle "AB" sums 131; in
        // "XAB", "XA" sums 153 and "AB" 131, so 1 is returned.
        unsigned needleSum = 0;
        unsigned windowSum = 0;
        for (int i = 0; i < width; ++i) {
            needleSum += static_cast<unsigned char>(upperNeedle.text[i]);
            windowSum += static_cast<unsigned char>(haystack.text[start + i]);
        }
        for (int p = start; p <= length - width; ++p) {
            if (p > start) {
                windowSum -= static_cast<unsigned char>(haystack.text[p - 1]);
                windowSum += static_cast<unsigned char>(haystack.text[p + width - 1]);
            }
            if (windowSum == needleSum
                && std::memcmp(haystack.text + p, upperNeedle.text, static_cast<size_t>(width)) == 0)
                return p;
        }
        return -1;
    }

    template <int M>
    bool operator==(const CFixedString<M> &other) const
    {
        // Case matters here, unlike the NoCase members; capacities may differ.
        return length == other.length && std::memcmp(text, other.text, length) == 0;
    }

private:
    static char UpperChar(char c) { return static_cast<char>(FoldedAsciiLetter(c)); }
};

// Short UTF-16 texts held by value without heap memory, for paths and error
// texts handed to the wide Win32 calls.
template <int N>
class CFixedWString
{
public:
    std::uint16_t length;
    std::uint16_t reserved;
    WCHAR text[N + 1];

    CFixedWString() { Clear(); }

    explicit CFixedWString(const QString &source)
    {
        Clear();
        // A longer QString keeps its first N UTF-16 units; Clear has zeroed the rest.
        length = static_cast<std::uint16_t>(source.size() > N ? N : source.size());
        std::memcpy(text, source.utf16(), length * sizeof(WCHAR));
    }

    explicit CFixedWString(const char *source)
    {
        Clear();
        if (source)
            AssignBytes(source);
    }

    CFixedWString &operator=(const QString &source)
    {
        // Not cleared first, so units past the new terminator keep their old values until
        // ZeroTail.
        length = static_cast<std::uint16_t>(source.size() > N ? N : source.size());
        std::memcpy(text, source.utf16(), length * sizeof(WCHAR));
        text[length] = 0;
        return *this;
    }

    // Every byte becomes the unit of the same value; null keeps the text.
    CFixedWString &operator=(const char *source)
    {
        if (source)
            AssignBytes(source);
        return *this;
    }

    QString ToQString() const { return QString::fromUtf16(text, length); }

    void Clear()
    {
        length = 0;
        reserved = 0;
        std::memset(text, 0, sizeof text);
    }

    void ZeroTail()
    {
        // Runs to N inclusive, so the terminator slot is cleared too.
        for (int i = length; i <= N; ++i)
            text[i] = 0;
    }

    bool IsEmpty() const { return length == 0; }

    void SetLength(std::int16_t count)
    {
        length = count < 0 ? 0 : static_cast<std::uint16_t>(count > N ? N : count);
        text[length] = 0;
    }

    void ToUpper()
    {
        for (int i = 0; i < length; ++i)
            text[i] = UpperUnit(text[i]);
    }

    template <int M>
    bool EqualsNoCase(const CFixedWString<M> &other) const
    {
        // Different lengths differ at once; only equal ones are folded unit by unit.
        if (length != other.length)
            return false;
        for (int i = 0; i < length; ++i) {
            if (UpperUnit(text[i]) != UpperUnit(other.text[i]))
                return false;
        }
        return true;
    }

    int IndexOfNoCase(WCHAR unit) const
    {
        const WCHAR upper = UpperUnit(unit);
        for (int i = 0; i < length; ++i) {
            if (UpperUnit(text[i]) == upper)
                return i;
        }
        return -1;
    }

    bool StartsWithNoCase(const char *needleText) const
    {
        // An empty text, or a null or empty needle, is never a match.
        if (IsEmpty() || !needleText)
            return false;
        // The 8-bit needle is widened byte by byte and cut at 500 units.
        CFixedWString<kMaxPathLength> needle(needleText);
        if (needle.IsEmpty() || needle.length > length)
            return false;
        CFixedWString<N> upper(*this);
        upper.ToUpper();
        needle.ToUpper();
        // Only the needle's length is compared, so "C:\dir" starts with "c:".
        return std::memcmp(upper.text, needle.text, needle.length * sizeof(WCHAR)) == 0;
    }

    bool StartsWithChar(WCHAR unit) const { return !IsEmpty() && text[0] == unit; }

    void ToBackslashes()
    {
        for (int i = 0; i < length; ++i) {
            if (text[i] == u'/')
                text[i] = u'\\';
        }
    }

    void Append(const WCHAR *units, int count)
    {
        if (!units || count <= 0)
            return;
        // Cut to the free room: with N = 10, length 8 and count 5, two units are appended.
        if (count > N - length)
            count = N - length;
        // memmove allows units that lie within this same buffer.
        std::memmove(text + length, units, static_cast<std::size_t>(count) * sizeof(WCHAR));
        length = static_cast<std::uint16_t>(length + count);
        text[length] = 0;
    }

    // A position or count reaching outside the text is cut to it.
    void Remove(int position, int count)
    {
        // Rebuilt from a copy: the part before position, then the part after the removed span;
        // "abcdef" with Remove(1, 2) gives "adef".
        position = std::clamp(position, 0, int(length));
        count = std::clamp(count, 0, length - position);
        const CFixedWString<N> old(*this);
        length = 0;
        Append(old.text, position);
        Append(old.text + position + count, old.length - position - count);
        text[length] = 0;
    }

    // The result is cut at N; a position beyond the text appends.
    template <int M>
    void Insert(int position, const CFixedWString<M> &other)
    {
        // "abef" with Insert(2, "cd") gives "abcdef"; past N the old text's end is lost first, as
        // each Append is cut to the room left.
        position = std::clamp(position, 0, int(length));
        const CFixedWString<N> old(*this);
        length = 0;
        text[0] = 0;
        Append(old.text, position);
        Append(other.text, other.length);
        Append(old.text + position, old.length - position);
    }

private:
    static WCHAR UpperUnit(WCHAR unit) { return static_cast<WCHAR>(FoldedAsciiLetter(unit)); }

    void AssignBytes(const char *source)
    {
        // Bytes are read as unsigned, so each becomes a unit from 0 to 255.
        const std::size_t count = strnlen(source, N);
        for (std::size_t i = 0; i < count; ++i)
            text[i] = static_cast<unsigned char>(source[i]);
        length = static_cast<std::uint16_t>(count);
        text[length] = 0;
    }
};

using CWidePath = CFixedWString<kMaxPathLength + kLongPathPrefixRoom>;
using CAnsiPath = CFixedString<kMaxAnsiPathLength>;
