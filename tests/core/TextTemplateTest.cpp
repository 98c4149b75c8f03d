/*
 * Checks FillTextTemplate, which replaces directives in order with the given strings. The table
 * expects %i, %s, %d, %u, %ls and %hs to be filled and %% to become %. Directives without a value,
 * with other letters, or with widths or precisions stay as written. Inserted values are not
 * scanned again.
 */
#include "core/TextTemplate.h"

#include <gtest/gtest.h>

namespace
{

TEST(FillTextTemplate, FillsOnlyTheValuesGiven)
{
    struct Case
    {
        const wchar_t* textTemplate;
        std::initializer_list<CString> values;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"%i bytes of %i bytes downloaded", {L"10", L"200"}, L"10 bytes of 200 bytes downloaded"},
        {L"(Build: %s)\nnew (Build: %s)?", {L"1.2", L"1.3"}, L"(Build: 1.2)\nnew (Build: 1.3)?"},
        {L"Error: %s", {}, L"Error: %s"},
        {L"%s %s %s", {L"a"}, L"a %s %s"},
        {L"%d%% %u", {L"50", L"7"}, L"50% 7"},
        {L"%ls and %hs", {L"wide", L"narrow"}, L"wide and narrow"},
        {L"%n %p %x %08X %.9999s %*d", {L"v"}, L"%n %p %x %08X %.9999s %*d"},
        {L"100%", {L"v"}, L"100%"},
        {L"a value %s", {L"with %s inside"}, L"a value with %s inside"},
        {L"", {L"v"}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillTextTemplate(c.textTemplate, c.values), c.expected) << CString(c.textTemplate).ToUtf8();
}

} // namespace
