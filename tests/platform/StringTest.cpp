/*
 * Tests the framework's CString: formatting, substrings, replace, tokenize, trim, case, insert and
 * delete, search, comparison, buffer access and UTF-8 conversion. Most checks are rows of kCases,
 * each holding a name, a lambda that builds a CString and the expected text. One parameterised
 * test runs every row and names each instance after the row's name. The remaining behaviours have
 * plain tests at the end.
 */
#include "platform/framework/String.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct StringCase
{
    const char* name;
    std::function<CString()> run;
    const wchar_t* expected;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.name;
}

// Forwards its arguments as a va_list, so FormatV is tested with real variadic arguments.
CString Formatted(const wchar_t* format, ...)
{
    CString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

CString Replaced(const wchar_t* text, const wchar_t* from, const wchar_t* to)
{
    CString s(text);
    s.Replace(from, to);
    return s;
}

CString AllTokens(const wchar_t* text, const wchar_t* delimiters)
{
    CString source(text), joined;
    int pos = 0;
    // Tokenize sets pos to -1 once no token is left. The loop checks pos after each call, so the
    // result of the final call is never appended.
    for (CString token = source.Tokenize(delimiters, pos); pos != -1; token = source.Tokenize(delimiters, pos))
        joined += L"<" + token + L">";
    return joined;
}

const StringCase kCases[] = {
    // %s must take a wide string, the way the Microsoft wide printf does.
    {"format wide %s", [] { return Formatted(L"%s=%d", L"Volume", -2500); }, L"Volume=-2500"},
    {"format narrow %hs", [] { return Formatted(L"[%hs]", "abc"); }, L"[abc]"},
    {"format float", [] { return Formatted(L"%f|%.1f", 0.5, 2.26); }, L"0.500000|2.3"},
    {"format padded trace line", [] { return Formatted(L"%02i:%02i:%03i %10i %s", 3, 7, 45, 1234, L"x"); },
     L"03:07:045       1234 x"},
    {"format 64-bit", [] { return Formatted(L"%I64d", 1LL << 40); }, L"1099511627776"},
    {"format long text", [] { return Formatted(L"%s", CString(L'z', 5000).GetString()).Right(3); }, L"zzz"},
    {"format CString argument",
     [] {
         CString s;
         // A CString object is passed straight through the variable arguments for %s.
         s.Format(L"<%s|%s>", CString(L"cs"), L"w");
         return s;
     },
     L"<cs|w>"},
    {"append format",
     [] {
         CString s(L"a");
         s.AppendFormat(L"%d%s", 1, CString(L"b"));
         return s;
     },
     L"a1b"},
    {"mid in range", [] { return CString(L"abcdef").Mid(2, 3); }, L"cde"},
    {"mid count past end", [] { return CString(L"abcdef").Mid(4, 10); }, L"ef"},
    {"mid start past end", [] { return CString(L"abc").Mid(7); }, L""},
    {"mid negative start", [] { return CString(L"abc").Mid(-2, 2); }, L"ab"},
    {"left too long", [] { return CString(L"abc").Left(9); }, L"abc"},
    {"right negative", [] { return CString(L"abc").Right(-1); }, L""},
    {"replace grows", [] { return Replaced(L"a.b.c", L".", L"::"); }, L"a::b::c"},
    {"replace removes", [] { return Replaced(L"1, 2, 3", L", ", L""); }, L"123"},
    {"replace not rescanned", [] { return Replaced(L"aaa", L"a", L"aa"); }, L"aaaaaa"},
    {"replace empty needle", [] { return Replaced(L"abc", L"", L"x"); }, L"abc"},
    {"tokenize skips empty", [] { return AllTokens(L";;a;b;;c;", L";"); }, L"<a><b><c>"},
    {"tokenize many delimiters", [] { return AllTokens(L" x,y z ", L" ,"); }, L"<x><y><z>"},
    {"tokenize only delimiters", [] { return AllTokens(L";;;", L";"); }, L""},
    {"trim", [] { return CString(L" \t a b \r\n").Trim(); }, L"a b"},
    {"trim chars", [] { return CString(L"--a-b--").Trim(L'-'); }, L"a-b"},
    {"upper non-ascii", [] { return CString(L"\u00e4bc").MakeUpper(); }, L"\u00c4BC"},
    {"insert clamps",
     [] {
         CString s(L"ab");
         s.Insert(99, L"c");
         // Position 99 is clamped to the end, giving "abc"; position -3 is clamped to the start,
         // giving "_abc".
         s.Insert(-3, L'_');
         return s;
     },
     L"_abc"},
    {"delete clamps",
     [] {
         CString s(L"abcdef");
         // A count past the end removes everything from index 4 onward.
         s.Delete(4, 99);
         return s;
     },
     L"abcd"},
    {"remove",
     [] {
         CString s(L"a b c");
         s.Remove(L' ');
         return s;
     },
     L"abc"},
    {"utf-8 round trip", [] { return CString::FromUtf8(CString(L"\u00dcber \u03b1").ToUtf8()); }, L"\u00dcber \u03b1"},
};

class StringCaseTest : public testing::TestWithParam<StringCase>
{};

TEST_P(StringCaseTest, GivesExpectedText)
{
    EXPECT_STREQ(GetParam().expected, GetParam().run().GetString());
}

INSTANTIATE_TEST_SUITE_P(Operations, StringCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StringCase>& info) {
                             // Instance names may hold only letters, digits and '_', so for
                             // example "format wide %s" becomes "format_wide__s".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
} // namespace

TEST(String, FindHandlesStartAndMissingText)
{
    CString s(L"a.b.c");
    EXPECT_EQ(1, s.Find(L'.'));
    EXPECT_EQ(3, s.Find(L'.', 2));
    // In "a.b.c" the dots are at 1 and 3, so a search from 4 finds none; a start of 99 or -1 also
    // gives -1.
    EXPECT_EQ(-1, s.Find(L'.', 4));
    EXPECT_EQ(-1, s.Find(L'.', 99));
    EXPECT_EQ(-1, s.Find(L'.', -1));
    EXPECT_EQ(2, s.Find(L"b.c"));
    EXPECT_EQ(-1, s.Find(L"b.c", 3));
    EXPECT_EQ(3, s.ReverseFind(L'.'));
    EXPECT_EQ(-1, s.ReverseFind(L'x'));
    // Index 5 equals the length and reads the terminator.
    EXPECT_EQ(L'\0', s[5]);
}

TEST(String, CompareNoCaseFoldsCaseButKeepsOrder)
{
    EXPECT_EQ(0, CString(L"Section").CompareNoCase(L"SECTION"));
    EXPECT_EQ(0, CString(L"\u00c4rger").CompareNoCase(L"\u00e4RGER"));
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_GT(CString(L"abcd").CompareNoCase(L"ABC"), 0);
    EXPECT_LT(CString(L"").CompareNoCase(L"a"), 0);
    // Compare is ordinal: 'B' (0x42) sorts before 'a' (0x61).
    EXPECT_LT(CString(L"B").Compare(L"a"), 0); // ordinal: upper case sorts first
}

TEST(String, BufferAccessTakesLengthFromTerminatorOrCaller)
{
    CString s;
    wchar_t* buffer = s.GetBuffer(260);
    wcscpy(buffer, L"C:\\media");
    // With no argument, the length is taken from the terminator: "C:\media" is 8 characters.
    s.ReleaseBuffer();
    EXPECT_EQ(8, s.GetLength());

    wcscpy(s.GetBufferSetLength(4), L"abc");
    // The caller's length of 2 wins over the three characters written, leaving "ab".
    s.ReleaseBuffer(2);
    EXPECT_STREQ(L"ab", s);
}

TEST(String, NarrowTextUsesAnsiCodePage)
{
    EXPECT_STREQ(L"plain", CString("plain"));
    EXPECT_EQ(CString(L"x") + L'y' + L"z", L"xyz");
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_TRUE(CString(L"a") != L"A");
}
