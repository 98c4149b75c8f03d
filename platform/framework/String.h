#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>
#include <type_traits>

// UTF-16 string with the familiar CString operations. Indexes are in
// wchar_t units; out-of-range positions are clamped rather than trusted.
class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const wchar_t* text); // null gives an empty string
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat = 1);
    CString(const std::wstring& text);
    CString(const char* text); // ANSI code page
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const wchar_t* text);
    CString& operator=(const char* text);
    CString& operator=(wchar_t ch);

    // Explicit encodings.
    static CString FromUtf8(const char* text, int length = -1);
    static CString FromUtf8(const std::string& text);
    static CString FromCodePage(UINT codePage, const char* text, int length = -1);
    // UTF-8 where the bytes are sound UTF-8, else the ANSI code page: how
    // FFmpeg opens a file name, and how names written by older programs read.
    static CString FromUtf8OrAnsi(const char* text, int length = -1);
    std::string ToUtf8() const;
    std::string ToCodePage(UINT codePage) const; // CP_ACP for ANSI

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    wchar_t GetAt(int index) const; // 0 past the end
    wchar_t operator[](int index) const { return GetAt(index); }

    operator const wchar_t*() const { return m_text.c_str(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // Positions are -1 when not found (or when start lies past the end).
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* chars) const;

    // Each returns the number of replacements/removals made.
    int Replace(wchar_t from, wchar_t to);
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    // Insert/Delete return the new length; the index is clamped.
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);

    int Compare(const wchar_t* other) const;       // ordinal
    int CompareNoCase(const wchar_t* other) const; // locale-free case folding

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(wchar_t ch);
    CString& TrimLeft(wchar_t ch);
    CString& TrimRight(wchar_t ch);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight(const wchar_t* chars);

    // printf formatting with Microsoft's wide rules: %s and %c take wide
    // arguments, %hs and %hc narrow ones. A CString argument is passed as
    // its text, so it may be given for %s directly.
    template <class... Args> void Format(const wchar_t* format, const Args&... args)
    {
        m_text.clear();
        AppendFormatArgs(format, FormatArg(args)...);
    }
    template <class... Args> void AppendFormat(const wchar_t* format, const Args&... args)
    {
        AppendFormatArgs(format, FormatArg(args)...);
    }
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormatV(const wchar_t* format, va_list args);

    // Next token delimited by any of `delimiters`, starting at `start`.
    // Empty tokens are skipped; at the end returns "" and sets start to -1.
    CString Tokenize(const wchar_t* delimiters, int& start) const;

    // Direct access for APIs that fill a buffer. The buffer holds at least
    // minLength characters plus a terminator until ReleaseBuffer.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1); // -1: up to the first NUL

    CString& operator+=(const CString& other);
    CString& operator+=(const wchar_t* other);
    CString& operator+=(wchar_t ch);

private:
    static const wchar_t* FormatArg(const CString& text) { return text.GetString(); }
    template <class T> static T FormatArg(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "pass text to Format as CString or const wchar_t*");
        return value;
    }
    void AppendFormatArgs(const wchar_t* format, ...);

    std::wstring m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const wchar_t* b);
CString operator+(const wchar_t* a, const CString& b);
CString operator+(const CString& a, wchar_t b);
CString operator+(wchar_t a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const wchar_t* b);
bool operator==(const wchar_t* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const wchar_t* b);
bool operator!=(const wchar_t* a, const CString& b);
bool operator<(const CString& a, const CString& b);
