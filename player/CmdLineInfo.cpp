/*
 * Turns each command-line argument into fields through tables of member pointers. Whole words set
 * on/off flags here or maintenance flags in the application object. Prefixes such as "size:" store
 * the rest of the argument as text, and "language:" writes a registry value at once. ParseParam
 * runs all these steps on every argument, takes a web address as the media when no option claimed
 * it, and then hands the argument to the base class. The usage text is built from a fixed table of
 * lines.
 */
#include "player/CmdLineInfo.h"

#include "core/RegistryKey.h"
#include "core/Settings.h"
#include "engines/WebAddress.h"
#include "player/LumetraApp.h"

namespace
{

// Pairs a word with the application flag it sets; the table is used only when an application
// object was given.
struct CAppSwitch
{
    const wchar_t* pszWord;
    int CLumetraApp::*pFlag;
};

// A matching word sets its application member to 1; the members are ints used as flags.
const CAppSwitch kAppSwitches[] = {
    {L"update_step_1", &CLumetraApp::m_bUpdateStep1},
    {L"update_step_2", &CLumetraApp::m_bUpdateStep2},
    {L"uninstall", &CLumetraApp::m_bUninstall},
    {L"adminCreateFileAssoc", &CLumetraApp::m_bAdminCreateFileAssoc},
    {L"adminDeleteFileAssoc", &CLumetraApp::m_bAdminDeleteFileAssoc},
};

// "/language:" values and the built-in language each one names.
struct CStartLanguage
{
    const wchar_t* pszValue;
    const wchar_t* pszResourceName;
};

const CStartLanguage kStartLanguages[] = {
    {L"deutsch", L"IDR_LNG_GERMAN"},    {L"english", L"IDR_LNG_ENGLISH"},       {L"francais", L"IDR_LNG_FRANCAIS"},
    {L"espanol", L"IDR_LNG_ESPANOL"},   {L"galego", L"IDR_LNG_GALEGO"},         {L"italiano", L"IDR_LNG_ITALIANO"},
    {L"magyar", L"IDR_LNG_MAGYAR"},     {L"nederlands", L"IDR_LNG_NEDERLANDS"}, {L"polski", L"IDR_LNG_POLSKI"},
    {L"russian", L"IDR_LNG_RUSSIAN"},   {L"slovak", L"IDR_LNG_SLOVAK"},         {L"ellenika", L"IDR_LNG_ELLENIKA"},
    {L"turkish", L"IDR_LNG_TURKISH"},   {L"portbr", L"IDR_LNG_PORTBR"},         {L"bosanski", L"IDR_LNG_BOSANSKI"},
    {L"hrvatski", L"IDR_LNG_HRVATSKI"}, {L"srpski", L"IDR_LNG_SRPSKI"},         {L"japanese", L"IDR_LNG_JAPANESE"},
};

// Its length, 9, is where the language value starts in the argument.
const wchar_t kLanguagePrefix[] = L"language:";

const wchar_t* const kUsageLines[] = {
    L".exe [<mediafile>] [<options>]",
    L"",
    L"Options:",
    L"/help,/?\t\tthis help screen",
    L"/center\t\tcenter video window on desktop",
    L"/nosplash\t\thide splash picture",
    L"/uninstall\t\tuninstall Lumetra :'(",
    L"/loop\t\tloop media file",
    L"/noloop\t\tdon't loop media file",
    L"/fullscreen\tactivate fullscreen mode",
    L"/nofullscreen\tdeactivate fullscreen mode",
    L"/close\t\tquit Lumetra after playback",
    L"/audio:<audiofile>\tdisable audio of video and play this audio file instead",
    L"/language:<language>",
    L"\tAvailable languages:",
    L"\tdeutsch,english,francais,espanol,galego,italiano,magyar,",
    L"\tnederlands,polski,russian & slovak",
    L"/size:<size>\tsize of video",
    L"\tExamples: /size:640x480, /size:3x, /size:0.5x",
    L"/play\t\tplayback media",
    L"/pause\t\tpause media",
    L"/wndpos:<x>,<y>,[relativTo]",
    L"\t<x> = horizontal window position in pixels",
    L"\t<y> = vertical window position in pixels",
    L"\t<realtiveTo> can be 'lefttop','righttop','leftbottom','rightbottom' or empty",
    L"\tif <relativTo> is present,",
    L"\tthen <x> and <y> are relative to the specified desktop corner",
    L"/jumptopos:<pos>\tjump to position in seconds",
    L"/compact\t\tcompact mode view",
    L"/nocompact\trestore normal view",
    L"/border\t\tDisplay a border around the window",
    L"/noborder\tDoesn't display a border around the window",
    L"/bordercol:<red>,<green>,<blue>\tborder color around video",
    L"\t\te.g. 0,0,0 for black or 255,255,255 for white",
    L"/mute\t\tmute audio",
    L"/nomute\t\tunmute audio",
    L"/systray\t\tShow Lumetra in systray",
    L"/hide\t\tHide Lumetra in taskbar",
};

} // namespace

// pApp may be null, and then ParseWord skips the application switches.
CCmdLineInfo::CCmdLineInfo(CLumetraApp* pApp)
    : m_pApp(pApp)
{
}

// Each step looks at the argument on its own, so one argument can set
// several things (a word without prefix is an option and the file name).
void CCmdLineInfo::ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast)
{
    // Prefixes are searched for in the lowered copy so they match in any case, while values are
    // cut from the original so their case survives.
    const CString original(param);
    CString lower(original);
    lower.MakeLower();

    ParseWord(param);
    const bool isValuedOption = ParseValuedOptions(original, lower);
    const bool isLanguageOption = StoreStartLanguage(original, lower);
    // An argument written with "://" is the media even as an option
    // ("/mms://host/live"), when it is a web address: a "file://" one is no
    // more the media than a path given as an option. A web address given as
    // an option's value belongs to that option; taken as the media it would
    // replace the file the user named.
    if (m_strFileName.IsEmpty() && lower.Find(L"://") >= 0 && IsWebAddress(original) && !isValuedOption &&
        !isLanguageOption)
        m_strFileName = original;
    // Runs after the steps above; because the media check needs an empty name, only the first web
    // address argument becomes the media.
    CCommandLineInfo::ParseParam(param, isFlag, isLast);
}

void CCmdLineInfo::ParseWord(const wchar_t* param)
{
    static const struct
    {
        const wchar_t* pszWord;
        int CCmdLineInfo::*pFlag;
    } kWords[] = {
        {L"help", &CCmdLineInfo::m_bHelp},
        {L"?", &CCmdLineInfo::m_bHelp},
        {L"center", &CCmdLineInfo::m_bCenter},
        {L"debug", &CCmdLineInfo::m_bDebug},
        {L"play", &CCmdLineInfo::m_bPlay},
        {L"pause", &CCmdLineInfo::m_bPause},
        {L"nosplash", &CCmdLineInfo::m_bNoSplash},
        {L"loop", &CCmdLineInfo::m_bLoop},
        {L"noloop", &CCmdLineInfo::m_bNoLoop},
        {L"mute", &CCmdLineInfo::m_bMute},
        {L"nomute", &CCmdLineInfo::m_bNoMute},
        {L"border", &CCmdLineInfo::m_bBorder},
        {L"systray", &CCmdLineInfo::m_bSystray},
        {L"hide", &CCmdLineInfo::m_bHide},
        {L"noborder", &CCmdLineInfo::m_bNoBorder},
        {L"fullscreen", &CCmdLineInfo::m_bFullscreen},
        {L"nofullscreen", &CCmdLineInfo::m_bNoFullscreen},
        {L"compact", &CCmdLineInfo::m_bCompact},
        {L"nocompact", &CCmdLineInfo::m_bNoCompact},
        {L"close", &CCmdLineInfo::m_bClose},
    };
    const CString word(param);
    for (const auto& entry : kWords)
    {
        // The whole argument must equal the word, case aside: "Loop" sets m_bLoop, but "loops"
        // sets nothing.
        if (word.CompareNoCase(entry.pszWord) == 0)
            this->*entry.pFlag = 1;
    }
    // Without an application object the maintenance switches are ignored.
    if (!m_pApp)
        return;
    for (const CAppSwitch& entry : kAppSwitches)
    {
        if (word.CompareNoCase(entry.pszWord) == 0)
            m_pApp->*entry.pFlag = 1;
    }
}

// The name is expected at the start; found anywhere else, the value is still
// cut at the name's length, and its user then finds nothing it can read.
bool CCmdLineInfo::ParseValuedOptions(const CString& param, const CString& lowerParam)
{
    static const struct
    {
        const wchar_t* pszPrefix;
        CString CCmdLineInfo::*pText;
    } kValued[] = {
        {L"audio:", &CCmdLineInfo::m_strAudio},         {L"bordercol:", &CCmdLineInfo::m_strBorderCol},
        {L"size:", &CCmdLineInfo::m_strSize},           {L"wndpos:", &CCmdLineInfo::m_strWndPos},
        {L"jumptopos:", &CCmdLineInfo::m_strJumpToPos},
    };
    bool found = false;
    // There is no break, so every prefix found in the argument stores its value, and one argument
    // can fill more than one field.
    for (const auto& entry : kValued)
    {
        if (lowerParam.Find(entry.pszPrefix) < 0)
            continue;
        // For example, "size:640x480" keeps "640x480", the text after the 5 characters of "size:".
        this->*entry.pText = param.Mid(static_cast<int>(wcslen(entry.pszPrefix)));
        found = true;
    }
    return found;
}

// Written before the language step runs, so this start already uses it.
bool CCmdLineInfo::StoreStartLanguage(const CString& param, const CString& lowerParam)
{
    // Returns true whenever the prefix appears, even with an unknown value, so ParseParam never
    // takes a language argument as the media.
    if (lowerParam.Find(kLanguagePrefix) < 0)
        return false;
    const CString value = param.Mid(static_cast<int>(wcslen(kLanguagePrefix)));
    for (const CStartLanguage& language : kStartLanguages)
    {
        // The comparison is exact: "english" writes the language, but "English" writes nothing.
        if (value.Compare(language.pszValue) != 0)
            continue;
        CRegistryKey settingsKey;
        // When the key cannot be created, nothing is stored and no error is reported.
        if (settingsKey.Create(HKEY_CURRENT_USER, CSettings::GetProductKeyPath() + L"\\Settings"))
        {
            settingsKey.SetString(L"LanguageResource", language.pszResourceName);
            settingsKey.SetDWord(L"LanguageType", 0);
        }
        break;
    }
    return true;
}

CString CCmdLineInfo::GetUsageText()
{
    CString text;
    for (const wchar_t* line : kUsageLines)
    {
        // A newline goes before each line but the first, so the text has no trailing newline: the
        // lines a, empty and b give a, two newlines, then b.
        if (line != kUsageLines[0])
            text += L'\n';
        text += line;
    }
    return text;
}
