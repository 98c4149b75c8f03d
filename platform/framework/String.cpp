/*
 * Implements CString over a single std::wstring, m_text, which every method reads or edits
 * directly. Narrow text comes in through Widen and goes out through Narrow. Each makes two Win32
 * code-page calls: one to measure the result, one to fill it. Positions and counts from callers
 * are clamped to the current length with Clamp rather than rejected, so substring and edit calls
 * never hand std::wstring an out-of-range position. Searches map npos to -1, and comparisons are
 * reduced to -1, 0 or 1.
 */
#include "platform/framework/String.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace
{
// A negative length tells the converter the text is NUL-terminated, so the measured count includes
// the terminator. An explicit length converts exactly that many bytes. A failed conversion gives
// an empty string.
std::wstring Widen(UINT codePage, const char* text, int length)
{
    if (!text || length == 0)
        return std::wstring();
    int needed = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring result(needed, L'\0');
    MultiByteToWideChar(codePage, 0, text, length, &result[0], needed);
    if (length < 0)
        result.resize(needed - 1); // drop the terminator that was converted too
    return result;
}

std::string Narrow(UINT codePage, const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int length = static_cast<int>(text.size());
    int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string result(needed, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, &result[0], needed, nullptr, nullptr);
    return result;
}

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}
} // namespace

CString::CString(const wchar_t* text)
{
    if (text)
        m_text = text;
}

CString::CString(const wchar_t* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, length);
}

// A negative repeat is raised to 0, since it would otherwise convert to an enormous size_t.
CString::CString(wchar_t ch, int repeat)
    : m_text(std::max(repeat, 0), ch)
{
}

CString::CString(const std::wstring& text)
    : m_text(text)
{
}

CString::CString(const char* text)
    : m_text(Widen(CP_ACP, text, -1))
{
}

CString& CString::operator=(const wchar_t* text)
{
    if (text)
        m_text = text;
    else
        m_text.clear();
    return *this;
}

CString& CString::operator=(const char* text)
{
    m_text = Widen(CP_ACP, text, -1);
    return *this;
}

CString& CString::operator=(wchar_t ch)
{
    m_text.assign(1, ch);
    return *this;
}

CString CString::FromUtf8(const char* text, int length)
{
    return FromCodePage(CP_UTF8, text, length);
}

CString CString::FromUtf8(const std::string& text)
{
    return FromCodePage(CP_UTF8, text.data(), static_cast<int>(text.size()));
}

CString CString::FromCodePage(UINT codePage, const char* text, int length)
{
    return CString(Widen(codePage, text, length));
}

CString CString::FromUtf8OrAnsi(const char* text, int length)
{
    // The measuring call with MB_ERR_INVALID_CHARS returns 0 when the bytes are not valid UTF-8,
    // and only then is the ANSI code page used. Empty input also measures 0 and falls to ANSI,
    // which still yields an empty string.
    const bool bUtf8 = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0) > 0;
    return FromCodePage(bUtf8 ? CP_UTF8 : CP_ACP, text, length);
}

std::string CString::ToUtf8() const
{
    return Narrow(CP_UTF8, m_text);
}

std::string CString::ToCodePage(UINT codePage) const
{
    return Narrow(codePage, m_text);
}

wchar_t CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return L'\0';
    return m_text[index];
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first is clamped into 0..length and count into what remains after it. For "abcde", Mid(3,
    // 10) gives first 3 and count 2, so "de"; Mid(-2, 3) gives "abc".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(first, count));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Clamping first keeps GetLength() - count from going negative. For "abcde", Right(2) is
    // Mid(3, 2), "de", and Right(9) is the whole string.
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t pos = m_text.find(ch, start);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t pos = m_text.find(sub, start);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const
{
    size_t pos = m_text.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const wchar_t* chars) const
{
    if (!chars)
        return -1;
    size_t pos = m_text.find_first_of(chars);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int count = 0;
    for (wchar_t& ch : m_text)
    {
        if (ch == from)
        {
            ch = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const wchar_t* from, const wchar_t* to)
{
    // An empty needle would match at every position without advancing pos, so it is refused with 0
    // replacements.
    if (!from || !*from)
        return 0;
    const std::wstring needle(from);
    const std::wstring replacement(to ? to : L"");
    std::wstring result;
    int count = 0;
    size_t pos = 0;
    // Each pass copies the text between the previous match's end and this hit, then the
    // replacement. Matches never overlap because the search resumes after the whole needle. For
    // "aXbXc" with "X" to "--", the hits are 1 and 3, giving "a--b--c".
    for (size_t hit; (hit = m_text.find(needle, pos)) != std::wstring::npos; pos = hit + needle.size())
    {
        result.append(m_text, pos, hit - pos);
        result += replacement;
        ++count;
    }
    if (count > 0)
    {
        result.append(m_text, pos, std::wstring::npos);
        m_text.swap(result);
    }
    return count;
}

int CString::Remove(wchar_t ch)
{
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, wchar_t ch)
{
    m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* text)
{
    if (text)
        m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    index = Clamp(index, 0, GetLength());
    count = Clamp(count, 0, GetLength() - index);
    m_text.erase(index, count);
    return GetLength();
}

int CString::Compare(const wchar_t* other) const
{
    // std::wstring::compare may return any negative or positive value, so Sign reduces it to -1, 0
    // or 1. A null other compares as the empty string.
    return Sign(m_text.compare(other ? other : L""));
}

int CString::CompareNoCase(const wchar_t* other) const
{
    int result = CompareStringOrdinal(m_text.c_str(), GetLength(), other ? other : L"", -1, TRUE);
    // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are consecutive, so subtracting CSTR_EQUAL
    // gives -1, 0 or 1. The call's failure value 0 is returned as 0.
    return result == 0 ? 0 : result - CSTR_EQUAL;
}

CString& CString::MakeUpper()
{
    if (!m_text.empty())
        CharUpperBuffW(&m_text[0], static_cast<DWORD>(m_text.size()));
    return *this;
}

CString& CString::MakeLower()
{
    if (!m_text.empty())
        CharLowerBuffW(&m_text[0], static_cast<DWORD>(m_text.size()));
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft()
{
    auto first = std::find_if(m_text.begin(), m_text.end(), [](wchar_t c) { return !iswspace(c); });
    m_text.erase(m_text.begin(), first);
    return *this;
}

CString& CString::TrimRight()
{
    auto last = std::find_if(m_text.rbegin(), m_text.rend(), [](wchar_t c) { return !iswspace(c); });
    m_text.erase(last.base(), m_text.end());
    return *this;
}

CString& CString::Trim(wchar_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::TrimLeft(wchar_t ch)
{
    const wchar_t chars[2] = {ch, L'\0'};
    return TrimLeft(chars);
}

CString& CString::TrimRight(wchar_t ch)
{
    const wchar_t chars[2] = {ch, L'\0'};
    return TrimRight(chars);
}

CString& CString::TrimLeft(const wchar_t* chars)
{
    if (chars)
        m_text.erase(0, std::min(m_text.find_first_not_of(chars), m_text.size()));
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars)
{
    if (chars)
    {
        size_t last = m_text.find_last_not_of(chars);
        // npos means every character is in the set, so erasing from 0 empties the string.
        m_text.erase(last == std::wstring::npos ? 0 : last + 1);
    }
    return *this;
}

void CString::AppendFormatArgs(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args)
{
    m_text.clear();
    AppendFormatV(format, args);
}

// The msvcrt entry points are called by their underscore names on purpose:
// they keep Microsoft's wide-printf rules (%s is a wide string) whatever
// __USE_MINGW_ANSI_STDIO selects for the standard names.
void CString::AppendFormatV(const wchar_t* format, va_list args)
{
    if (!format)
        return;
    va_list counting;
    // Counting consumes a va_list, so it runs on a copy and args stays usable for the real write.
    va_copy(counting, args);
    int needed = _vscwprintf(format, counting);
    va_end(counting);
    if (needed <= 0)
        return;
    size_t oldLength = m_text.size();
    // The string grows by exactly needed characters. std::wstring keeps a terminator slot past its
    // size, which is why the write is given room for needed + 1.
    m_text.resize(oldLength + needed);
    int written = _vsnwprintf(&m_text[oldLength], needed + 1, format, args);
    // Only what was actually written is kept, clamped to 0..needed, so a short or failed write
    // leaves no padding NULs behind.
    m_text.resize(oldLength + std::max(0, std::min(written, needed)));
}

CString CString::Tokenize(const wchar_t* delimiters, int& start) const
{
    if (start < 0 || start >= GetLength() || !delimiters)
    {
        start = -1;
        return CString();
    }
    size_t first = m_text.find_first_not_of(delimiters, start);
    if (first == std::wstring::npos)
    {
        start = -1;
        return CString();
    }
    size_t end = m_text.find_first_of(delimiters, first);
    if (end == std::wstring::npos)
        end = m_text.size();
    // start moves past the delimiter that ended the token. For "a,,b" with ",": the first call
    // returns "a" with start 2. The second skips to 3, returns "b" and sets start to 4. The third
    // finds start at the end and sets it to -1.
    start = static_cast<int>(std::min(end + 1, m_text.size()));
    return CString(m_text.substr(first, end - first));
}

wchar_t* CString::GetBuffer(int minLength)
{
    // The buffer only grows here; a smaller minLength keeps the current text, so callers can read
    // it through the pointer.
    if (minLength > GetLength())
        m_text.resize(minLength);
    return &m_text[0];
}

wchar_t* CString::GetBufferSetLength(int length)
{
    m_text.resize(std::max(length, 0));
    return &m_text[0];
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative newLength cuts at the first NUL, scanning no further than the current size. A
    // given length is capped at the current size, so ReleaseBuffer never lengthens the text.
    size_t length = newLength < 0 ? wcsnlen(m_text.c_str(), m_text.size())
                                  : std::min(static_cast<size_t>(newLength), m_text.size());
    m_text.resize(length);
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* other)
{
    if (other)
        m_text += other;
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    return result += b;
}

CString operator+(const CString& a, const wchar_t* b)
{
    CString result(a);
    return result += b;
}

CString operator+(const wchar_t* a, const CString& b)
{
    CString result(a);
    return result += b;
}

CString operator+(const CString& a, wchar_t b)
{
    CString result(a);
    return result += b;
}

CString operator+(wchar_t a, const CString& b)
{
    CString result(a);
    return result += b;
}

bool operator==(const CString& a, const CString& b)
{
    // Whole std::wstring values are compared, so embedded NULs count. The pointer overloads go
    // through Compare instead, where the pointer's text ends at its first NUL and null counts as
    // empty.
    return a.Str() == b.Str();
}

bool operator==(const CString& a, const wchar_t* b)
{
    return a.Compare(b) == 0;
}

bool operator==(const wchar_t* a, const CString& b)
{
    return b.Compare(a) == 0;
}

bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}

bool operator!=(const CString& a, const wchar_t* b)
{
    return !(a == b);
}

bool operator!=(const wchar_t* a, const CString& b)
{
    return !(a == b);
}

bool operator<(const CString& a, const CString& b)
{
    return a.Str() < b.Str();
}
