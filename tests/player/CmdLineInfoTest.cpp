/*
 * Tests CCmdLineInfo's parser. Each argument line is turned into one description string and
 * compared with the expected text. The string holds the file, the non-empty valued options, and
 * the on/off flags, including the maintenance switches the parser sets on the application. Further
 * tests check that /language writes a known language to the registry settings during the parse,
 * and that the usage text is fixed.
 */
#include "player/CmdLineInfo.h"

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "player/LumetraApp.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

namespace
{

// Everything a parse can set, as one line: "file=...|size=...|play loop|uninstall".
CString Describe(const CCmdLineInfo& info, const CLumetraApp& app)
{
    // The file always comes first, even when empty, so every description starts with file=.
    CString text = L"file=" + info.m_strFileName;
    const struct
    {
        const wchar_t* pszName;
        CString strValue;
    } texts[] = {{L"audio", info.GetAudio()},
                 {L"bordercol", info.GetBorderCol()},
                 {L"size", info.GetSize()},
                 {L"wndpos", info.GetWndPos()},
                 {L"jumptopos", info.GetJumpToPos()}};
    // Valued options appear only when non-empty, in this table's fixed order rather than the order
    // of the arguments. For example, /size:2x adds |size=2x.
    for (const auto& entry : texts)
    {
        if (!entry.strValue.IsEmpty())
            text += CString(L"|") + entry.pszName + L"=" + entry.strValue;
    }
    const struct
    {
        const wchar_t* pszName;
        // An int rather than bool, because the getters and the application's fields hold ints and
        // any non-zero value counts as set.
        int bOn;
    } flags[] = {
        {L"compact", info.GetCompact()},
        {L"nocompact", info.GetNoCompact()},
        {L"nosplash", info.GetNoSplash()},
        {L"center", info.GetCenter()},
        {L"play", info.GetPlay()},
        {L"pause", info.GetPause()},
        {L"loop", info.GetLoop()},
        {L"fullscreen", info.GetFullscreen()},
        {L"noloop", info.GetNoLoop()},
        {L"nofullscreen", info.GetNoFullscreen()},
        {L"close", info.GetClose()},
        {L"border", info.GetBorder()},
        {L"noborder", info.GetNoBorder()},
        {L"mute", info.GetMute()},
        {L"nomute", info.GetNoMute()},
        {L"help", info.GetHelp()},
        {L"debug", info.GetDebug()},
        {L"systray", info.GetSystray()},
        {L"hide", info.GetHide()},
        {L"uninstall", app.m_bUninstall},
        {L"update1", app.m_bUpdateStep1},
        {L"update2", app.m_bUpdateStep2},
        {L"admincreate", app.m_bAdminCreateFileAssoc},
        {L"admindelete", app.m_bAdminDeleteFileAssoc},
    };
    CString set;
    // The first set flag is preceded by |, the rest by spaces. So /loop /play gives |play loop, in
    // table order.
    for (const auto& flag : flags)
    {
        if (flag.bOn)
            set += CString(set.IsEmpty() ? L"|" : L" ") + flag.pszName;
    }
    return text + set;
}

struct CParseCase
{
    const char* pszName;
    const wchar_t* pszArguments;
    const wchar_t* pszExpected;
};

class CommandLineParse : public testing::TestWithParam<CParseCase>
{
protected:
    CScratchRegistry m_registry; // the application object loads and saves its settings
};

TEST_P(CommandLineParse, SetsWhatTheArgumentsName)
{
    SCOPED_TRACE(GetParam().pszName);
    CString describedState;
    {
        CLumetraApp app;
        // Passing the application lets the parser set the maintenance flags on it, which Describe
        // then reads.
        CCmdLineInfo info(&app);
        info.ParseCommandLine(CString(L"Lumetra.exe ") + GetParam().pszArguments);
        // The description is taken inside the block, while app still exists, because Describe
        // reads its fields.
        describedState = Describe(info, app);
    }
    EXPECT_STREQ(GetParam().pszExpected, describedState);
}

// Expected texts follow Describe's order. /xsize:2x shows the cut: five characters for size: are
// skipped from the argument after its slash, leaving :2x.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineParse,
    testing::Values(
        CParseCase{"slash", L"/play", L"file=|play"}, CParseCase{"dash and capitals", L"-PLAY", L"file=|play"},
        // No prefix still counts as the option, and as the first plain word it is the file too.
        CParseCase{"no prefix", L"Play", L"file=Play|play"},
        CParseCase{"word inside a longer argument", L"/plays /xplay /play:", L"file="},
        CParseCase{"question mark and help", L"/? -Help", L"file=|help"},
        CParseCase{"every on/off word",
                   L"/compact /nocompact /nosplash /center /pause /loop /fullscreen /noloop /nofullscreen /close "
                   L"/border /noborder /mute /nomute /debug /systray /hide",
                   L"file=|compact nocompact nosplash center pause loop fullscreen noloop nofullscreen close border "
                   L"noborder mute nomute debug systray hide"},
        CParseCase{"maintenance switches go to the application",
                   L"/uninstall -UPDATE_STEP_1 /update_step_2 /admincreatefileassoc adminDeleteFileAssoc",
                   L"file=adminDeleteFileAssoc|uninstall update1 update2 admincreate admindelete"},
        // Parsing keeps both of an opposite pair; applying them cancels out.
        CParseCase{"opposite pairs both kept", L"/loop /noloop /play /pause", L"file=|play pause loop noloop"},
        CParseCase{"valued options keep their case",
                   L"/SIZE:640X480 /audio:C:\\Music\\Track.MP3 /bordercol:255,0,0 /wndpos:10,20,righttop "
                   L"-jumptopos:90",
                   L"file=|audio=C:\\Music\\Track.MP3|bordercol=255,0,0|size=640X480|wndpos=10,20,righttop"
                   L"|jumptopos=90"},
        // Found anywhere, the value is still cut at the name's length.
        CParseCase{"valued name inside a longer argument", L"/xsize:2x", L"file=|size=:2x"},
        CParseCase{"valued option without prefix is also the file", L"size:2x", L"file=size:2x|size=2x"},
        CParseCase{"web address before a path", L"http://host/a.avi C:\\b.avi", L"file=http://host/a.avi"},
        CParseCase{"path before a web address", L"C:\\b.avi HTTP://host/a.avi", L"file=C:\\b.avi"},
        CParseCase{"web address with a prefix", L"/mms://host/live /play", L"file=mms://host/live|play"},
        // Of options, only a web address written with "://" is the media: not
        // a file address, a mistyped option or a web address without "://";
        // the file named after them is.
        CParseCase{"file address with a prefix", L"/file:///C:/a.avi C:\\b.avi", L"file=C:\\b.avi"},
        CParseCase{"options with a colon", L"/sise:2x -udp:239.0.0.1:1234 C:\\b.avi", L"file=C:\\b.avi"},
        // A valued option's web address is that option's value, not the media.
        CParseCase{"web address as a valued option's value", L"/audio:http://host/a.mp3 C:\\b.avi",
                   L"file=C:\\b.avi|audio=http://host/a.mp3"}),
    [](const testing::TestParamInfo<CParseCase>& info) { return "case" + std::to_string(info.index); });

// Parses without an application and checks only what the parse left in the registry.
class CommandLineLanguage : public testing::Test
{
protected:
    std::optional<std::wstring> StoredResource() const
    {
        return testreg::ReadString(HKEY_CURRENT_USER, m_settingsPath, L"LanguageResource");
    }
    std::optional<DWORD> StoredType() const
    {
        return testreg::ReadDWord(HKEY_CURRENT_USER, m_settingsPath, L"LanguageType");
    }
    void Parse(const wchar_t* arguments)
    {
        // With no application attached, anything in the registry can only come from the parse
        // itself.
        CCmdLineInfo info(nullptr);
        info.ParseCommandLine(CString(L"Lumetra.exe ") + arguments);
        m_bHelp = info.GetHelp();
    }

    CScratchRegistry m_registry;
    std::wstring m_settingsPath = (CSettings::GetProductKeyPath() + L"\\Settings").Str();
    int m_bHelp = 0;
};

TEST_F(CommandLineLanguage, KnownNameIsWrittenBeforeTheStartGoesOn)
{
    // A stored type of 1, the file-based kind, must become 0 when a built-in language is named on
    // the command line.
    testreg::WriteDWord(HKEY_CURRENT_USER, m_settingsPath, L"LanguageType", 1);
    Parse(L"/language:deutsch /help");
    EXPECT_EQ(L"IDR_LNG_GERMAN", StoredResource());
    EXPECT_EQ(0u, StoredType());
    // Options after /language are still parsed.
    EXPECT_EQ(1, m_bHelp);

    // The option word matches in any case, but the value must be lower case, as the next test
    // shows.
    Parse(L"-LANGUAGE:japanese");
    EXPECT_EQ(L"IDR_LNG_JAPANESE", StoredResource());
}

TEST_F(CommandLineLanguage, UnknownOrMiscasedNameWritesNothing)
{
    // None of the three values names a known language, so the settings key is never even created.
    Parse(L"/language:Deutsch /language:klingon /language:");
    EXPECT_FALSE(testreg::KeyExists(HKEY_CURRENT_USER, m_settingsPath));
}

// Splits on line feeds, keeping empty lines.
std::vector<CString> Lines(const CString& text)
{
    // Starts with one empty line, so a text without line feeds is one line and a trailing line
    // feed adds an empty last line. For example, a, LF, LF, b gives a, an empty line, and b.
    std::vector<CString> lines(1);
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] == L'\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

TEST(CommandLineUsage, IsTheFixedTextAfterTheApplicationName)
{
    // The text begins after the program name, hence the leading .exe on the first line.
    const CString usage = CCmdLineInfo::GetUsageText();
    const std::vector<CString> lines = Lines(usage);
    // 38 lines means 37 line feeds and no feed after the last line.
    ASSERT_EQ(38u, lines.size());
    EXPECT_STREQ(L".exe [<mediafile>] [<options>]", lines[0]);
    EXPECT_STREQ(L"", lines[1]);
    EXPECT_STREQ(L"Options:", lines[2]);
    EXPECT_STREQ(L"/help,/?\t\tthis help screen", lines[3]);
    EXPECT_STREQ(L"/uninstall\t\tuninstall Lumetra :'(", lines[6]);
    EXPECT_STREQ(L"\tnederlands,polski,russian & slovak", lines[16]);
    EXPECT_STREQ(L"/hide\t\tHide Lumetra in taskbar", lines[37]); // no line feed after it
    // /debug is parsed, as the parse cases show, but left out of the usage text.
    EXPECT_EQ(-1, usage.Find(L"/debug"));
}

} // namespace
