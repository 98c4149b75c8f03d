/*
 * Tests the helpers behind the update check: build comparison, checks on object names and on the
 * server setting, and escaping of the history request. It also covers grouping of history lines
 * and the naming of the temporary copies used while replacing the program. Each test is a table of
 * inputs and expected outputs.
 */
#include "core/UpdateProtocol.h"

#include <gtest/gtest.h>

TEST(UpdateProtocolTest, ComparesBuildsPartByPart)
{
    // Parts are compared as numbers from the left, and a trailing non-digit such as the alpha sign
    // is ignored. Missing parts count as zero, and blanks and a CR around the offered text are
    // skipped. An empty installed build is older than any offer, an offer without digits is never
    // newer, and a part too large for any integer still counts as newer.
    const struct
    {
        const wchar_t* installed;
        const wchar_t* offered;
        bool bNewer;
    } cases[] = {
        {L"1.3.2.0\x03B1", L"1.3.2.0", false},
        {L"1.3.2.0\x03B1", L"1.3.10.0", true},
        // Joined into one number, 2000 would be older than 11000.
        {L"2.0.0.0\x03B1", L"1.10.0.0", false},
        {L"1.10.0.0", L"2.0.0.0", true},
        {L"1.3.2.0", L"no digits", false},
        {L"1.3", L"1.3.0.1", true},
        {L"1.3.4.0", L" 1.3.4.1\r", true},
        {L"1.3.4.0", L"1.3.4", false},
        {L"", L"0.0.0.1", true},
        {L"1.0.0.0", L"99999999999999999999.0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerBuild(c.installed, c.offered), c.bNewer)
            << CString(c.installed).ToUtf8() << " / " << CString(c.offered).ToUtf8();
}

TEST(UpdateProtocolTest, AcceptsOnlySimpleRelativeObjectNames)
{
    // Only relative names made of plain path segments pass. A leading or doubled slash, a scheme,
    // a dot segment, a backslash, a query, or a control or non-ASCII character is refused.
    const struct
    {
        const wchar_t* object;
        bool bSafe;
    } cases[] = {
        {L"lumetra_1.3.4.0.exe", true},
        {L"builds/x64/Lumetra-1.3.4.exe", true},
        {L"", false},
        {L"/absolute.exe", false},
        {L"http://evil.example/x.exe", false},
        {L"//evil.example/x.exe", false},
        {L"../../etc/x.exe", false},
        {L"a/../x.exe", false},
        {L"a/./x.exe", false},
        {L"a//x.exe", false},
        {L"x.exe\r\nHost: evil", false},
        {L"x.exe?download=1", false},
        {L"a\\x.exe", false},
        {L"\x03B1.exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeUpdateObjectName(c.object), c.bSafe) << CString(c.object).ToUtf8();
    // A 201-character name is refused, so accepted names are at most 200 characters long.
    EXPECT_FALSE(IsSafeUpdateObjectName(CString(L'a', 201)));
}

TEST(UpdateProtocolTest, HistoryRequestEscapesItsValuesAndRefusesControlCharacters)
{
    CString object;
    // Values are encoded as UTF-8 and percent-escaped, so the alpha sign becomes %CE%B1 and a
    // blank becomes %20. A CR or LF in either value fails the call.
    ASSERT_TRUE(MakeHistoryObjectName(L"English", L"1.3.2.0\x03B1", object));
    EXPECT_EQ(object, L"lumetra_update_history.php?lang=English&version=1.3.2.0%CE%B1");
    ASSERT_TRUE(MakeHistoryObjectName(L"Fran\x00E7"
                                      L"ais & co",
                                      L"1.0", object));
    EXPECT_EQ(object, L"lumetra_update_history.php?lang=Fran%C3%A7ais%20%26%20co&version=1.0");
    EXPECT_FALSE(MakeHistoryObjectName(L"English\n", L"1.0", object));
    EXPECT_FALSE(MakeHistoryObjectName(L"English", L"1.0\r", object));
}

TEST(UpdateProtocolTest, ServerSettingIsAHostWithAnOptionalPort)
{
    // A setting without a port means port 80, and a given port must lie from 1 to 65535. Schemes,
    // paths, user parts and a leading hyphen are refused.
    const struct
    {
        const wchar_t* setting;
        bool bValid;
        const wchar_t* host;
        INTERNET_PORT port;
    } cases[] = {
        {L"update.example.org", true, L"update.example.org", 80},
        {L"127.0.0.1:8080", true, L"127.0.0.1", 8080},
        {L"", false, L"", 0},
        {L"host:", false, L"", 0},
        {L"host:0", false, L"", 0},
        {L"host:65536", false, L"", 0},
        {L"http://host", false, L"", 0},
        {L"host/path", false, L"", 0},
        {L"user@host", false, L"", 0},
        {L"-host", false, L"", 0},
    };
    for (const auto& c : cases)
    {
        CString host;
        INTERNET_PORT port = 0;
        ASSERT_EQ(ParseUpdateServer(c.setting, host, port), c.bValid) << CString(c.setting).ToUtf8();
        if (c.bValid)
        {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(UpdateProtocolTest, HistoryLinesMakeRowsOfThree)
{
    // Lines come in groups of build, type and details. Seven lines make three rows, the last
    // holding only its build with empty type and details.
    const std::vector<CString> lines = {L"1.3.4.0", L"Fix", L"Crash", L"1.3.3.0", L"New", L"Menu", L"1.3.2.0"};
    const std::vector<HistoryRow> rows = GroupHistoryRows(lines);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].strBuild, L"1.3.3.0");
    EXPECT_EQ(rows[1].strDetails, L"Menu");
    EXPECT_EQ(rows[2].strBuild, L"1.3.2.0");
    EXPECT_TRUE(rows[2].strType.IsEmpty());
    EXPECT_TRUE(rows[2].strDetails.IsEmpty());
}

TEST(UpdateProtocolTest, FirstCopyNamesItsTargetEvenWithBlanks)
{
    CString target;
    // Cutting the .tmp1.exe suffix from the first copy's path gives the target, even with blanks
    // in the path, and the second copy is the target plus .tmp2.exe. A path without the suffix, or
    // the bare suffix, gives no target.
    ASSERT_TRUE(GetUpdateTarget(L"C:\\Program Files\\Lumetra\\Lumetra.exe.tmp1.exe", target));
    EXPECT_EQ(target, L"C:\\Program Files\\Lumetra\\Lumetra.exe");
    EXPECT_EQ(GetUpdateFiles(target).strCopy2, L"C:\\Program Files\\Lumetra\\Lumetra.exe.tmp2.exe");
    EXPECT_FALSE(GetUpdateTarget(L"C:\\Lumetra\\Lumetra.exe", target));
    EXPECT_FALSE(GetUpdateTarget(L".tmp1.exe", target));
}
