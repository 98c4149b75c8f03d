/*
 * Feeds whole command lines to ParseCommandLine, records each argument that reaches the overriding
 * ParseParam with its flag and last markers, and checks the file name the base class kept. The
 * program name is never handed over and quotes are stripped. A leading slash or dash marks a flag
 * and is removed only once, so "//x" gives "/x". The first non-empty plain argument becomes
 * m_strFileName.
 */
#include "platform/framework/CommandLineInfo.h"

#include <gtest/gtest.h>

namespace
{
class RecordingCommandLine : public CCommandLineInfo
{
public:
    void ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast) override
    {
        CString entry;
        entry.Format(L"%s%s%s", isFlag ? L"flag:" : L"", param, isLast ? L"!" : L"");
        // The post-increment puts the separator before every entry except the first, so an empty
        // first argument shows as nothing before " | ".
        if (m_count++ > 0)
            m_record += L" | ";
        m_record += entry;
        // Forwarding to the base keeps its own handling, which sets the m_strFileName the test
        // checks.
        CCommandLineInfo::ParseParam(param, isFlag, isLast);
    }
    CString m_record;
    int m_count = 0;
};

struct CommandLineCase
{
    const wchar_t* commandLine;
    const wchar_t* record; // each argument as ParseParam saw it; "!" marks the last
    const wchar_t* fileName;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{};

TEST_P(CommandLineTest, HandsEachArgumentToParseParam)
{
    RecordingCommandLine info;
    info.ParseCommandLine(GetParam().commandLine);
    EXPECT_STREQ(GetParam().record, info.m_record);
    EXPECT_STREQ(GetParam().fileName, info.m_strFileName);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(CommandLineCase{L"player.exe", L"", L""},
                    CommandLineCase{L"\"C:\\Program Files\\player.exe\" \"C:\\My Videos\\a b.avi\" /play",
                                    L"C:\\My Videos\\a b.avi | flag:play!", L"C:\\My Videos\\a b.avi"},
                    CommandLineCase{L"player.exe -fullscreen //x /size:640x480 first second",
                                    L"flag:fullscreen | flag:/x | flag:size:640x480 | first | second!", L"first"},
                    CommandLineCase{L"player.exe / -", L"flag: | flag:!", L""},
                    CommandLineCase{L"player.exe \"\" file", L" | file!", L"file"}));
} // namespace
