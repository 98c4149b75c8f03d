#include "player/LumetraApp.h"

#include "core/Allgemein.h"
#include "core/RegistryKey.h"
#include "core/RunningInstance.h"
#include "core/Settings.h"
#include "player/CmdLineInfo.h"
#include "player/LumetraDlg.h"
#include "platform/dvd/DvdGraphBuilder.h"
#include "player/RemoteControl.h"

namespace
{

const wchar_t kUsageCaption[] = L"Lumetra command line parameters";
const int kMaxAtomNameLength = 255;

// A text that cannot be an atom name goes over as atom 0: the receiver then
// reads an empty text.
ATOM AddTextAtom(const CString& text)
{
    if (text.IsEmpty() || text.GetLength() > kMaxAtomNameLength)
        return 0;
    return ::GlobalAddAtomW(text);
}

BOOL PostHandOverMessage(HWND target, int code, LPARAM argument)
{
    return ::PostMessageW(target, WM_PLAYER_NOTIFY, static_cast<WPARAM>(code), argument);
}

// Nobody would ever delete an atom that did not arrive.
void PostHandOverText(HWND target, int code, const CString& text)
{
    const ATOM atom = AddTextAtom(text);
    if (!PostHandOverMessage(target, code, atom) && atom)
        ::GlobalDeleteAtom(atom);
}

} // namespace

CLumetraApp::CLumetraApp(const CSettingsUi& settingsUi)
    : m_SettingsUi(settingsUi)
{
    const HRESULT comResult = ::CoInitialize(nullptr);
    m_bComInitialized = SUCCEEDED(comResult);
    // The system's DVD graph builder is an empty shell under Wine: the DVD
    // engine's CoCreateInstance reaches ours instead.
    if (m_bComInitialized)
        m_dwDvdBuilderCookie = RegisterDvdGraphBuilder();
    // No default-programs interface exists yet, so the settings load treats
    // file types the way systems without it do.
    m_pSettings = std::make_unique<CSettings>(1);
    CAllgemein::CreateAssociationRegistration();
}

CLumetraApp::~CLumetraApp()
{
    // The interface must go while COM is still up.
    CAllgemein::ReleaseAssociationRegistration();
    m_pSettings.reset(); // writes every setting back unless uninstall cleared its persistent flag
    RevokeDvdGraphBuilder(m_dwDvdBuilderCookie);
    m_dwDvdBuilderCookie = 0;
    if (m_bComInitialized)
        ::CoUninitialize();
}

BOOL CLumetraApp::InitInstance()
{
    CCmdLineInfo cmdLineInfo(this);
    ParseCommandLine(cmdLineInfo);

    if (cmdLineInfo.GetHelp())
    {
        ::MessageBoxW(nullptr, CAllgemein::GetAppName() + CCmdLineInfo::GetUsageText(), kUsageCaption, MB_OK);
        return FALSE;
    }

    LoadLanguageFromRegistry();
    if (!m_bLanguageOk || !m_pSettings)
        return FALSE;
    if (RunMaintenanceStep())
        return FALSE;

    RegisterMainWindowClass();

    if (m_pSettings->m_bSingleInstanceMode)
    {
        int instanceCount = 0;
        const HWND runningWindow = CAllgemein::FindRunningInstanceWindow(instanceCount);
        if (instanceCount > 1 && runningWindow)
        {
            HandOverCommandLine(runningWindow, cmdLineInfo);
            return FALSE;
        }
    }

    CLumetraDlg mainWindow(&cmdLineInfo, &m_LanguageTables, m_pSettings.get());
    mainWindow.m_SettingsUi = m_SettingsUi;
    m_pMainWnd = &mainWindow;
    mainWindow.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

// A language that cannot be loaded, for whatever reason, leads to the chooser.
void CLumetraApp::LoadLanguageFromRegistry()
{
    m_bLanguageOk = 1;
    // The elevated steps show nothing, so they need no language.
    if (!LoadStoredLanguage() && !IsElevatedStep())
        ChooseLanguageDialog();
}

bool CLumetraApp::LoadStoredLanguage()
{
    CRegistryKey settingsKey;
    if (!settingsKey.Open(HKEY_CURRENT_USER, CSettings::GetProductKeyPath() + L"\\Settings", KEY_READ | KEY_WRITE))
        return false;
    DWORD languageType = 0;
    if (!settingsKey.QueryDWord(L"LanguageType", languageType))
        return false;
    CString name;
    if (languageType != 0)
    {
        // An elevated step must not parse a file that any process of the user
        // can name; it shows no text anyway.
        if (IsElevatedStep())
            return false;
        return settingsKey.QueryString(L"LanguageFile", name, MAX_PATH) && m_LanguageTables.LoadFile(name) == S_OK;
    }
    if (!settingsKey.QueryString(L"LanguageResource", name, MAX_PATH))
        return false;
    const int resourceId = m_LanguageTables.FindDefine(name);
    return resourceId >= 0 && m_LanguageTables.LoadResource(resourceId) == S_OK;
}

// Without a chooser, or when it is cancelled, the start ends.
void CLumetraApp::ChooseLanguageDialog()
{
    m_bLanguageOk = 0;
    if (m_SettingsUi.pfnRunLanguageChooser &&
        m_SettingsUi.pfnRunLanguageChooser(&m_LanguageTables, m_pSettings.get()) == IDOK)
        m_bLanguageOk = 1;
}

void CLumetraApp::RegisterMainWindowClass()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    if (!::GetClassInfoExW(nullptr, MAKEINTRESOURCEW(32770), &windowClass))
        return;
    windowClass.lpszClassName = kMainWindowClass;
    ::RegisterClassExW(&windowClass);
}

// Code 1005 (kHandOverUnused) is never sent; "/debug", "/systray", "/hide",
// "/close" and the maintenance switches stay with the second start, and
// "/language:" is in the registry already.
void CLumetraApp::HandOverCommandLine(HWND target, const CCmdLineInfo& cmdLineInfo)
{
    const struct
    {
        int nCode;
        CString strText;
    } texts[] = {
        {kHandOverFile, cmdLineInfo.m_strFileName},       {kHandOverSize, cmdLineInfo.GetSize()},
        {kHandOverWndPos, cmdLineInfo.GetWndPos()},       {kHandOverJumpToPos, cmdLineInfo.GetJumpToPos()},
        {kHandOverBorderCol, cmdLineInfo.GetBorderCol()}, {kHandOverAudio, cmdLineInfo.GetAudio()},
    };
    for (const auto& text : texts)
        PostHandOverText(target, text.nCode, text.strText);

    const struct
    {
        int nCode;
        int bOn;
    } flags[] = {
        {kHandOverFullscreen, cmdLineInfo.GetFullscreen()},
        {kHandOverNoFullscreen, cmdLineInfo.GetNoFullscreen()},
        {kHandOverCompact, cmdLineInfo.GetCompact()},
        {kHandOverNoCompact, cmdLineInfo.GetNoCompact()},
        {kHandOverLoop, cmdLineInfo.GetLoop()},
        {kHandOverNoLoop, cmdLineInfo.GetNoLoop()},
        {kHandOverCenter, cmdLineInfo.GetCenter()},
        {kHandOverNoSplash, cmdLineInfo.GetNoSplash()},
        {kHandOverPlay, cmdLineInfo.GetPlay()},
        {kHandOverPause, cmdLineInfo.GetPause()},
        {kHandOverBorder, cmdLineInfo.GetBorder()},
        {kHandOverNoBorder, cmdLineInfo.GetNoBorder()},
        {kHandOverMute, cmdLineInfo.GetMute()},
        {kHandOverNoMute, cmdLineInfo.GetNoMute()},
    };
    for (const auto& flag : flags)
        PostHandOverMessage(target, flag.nCode, flag.bOn);

    PostHandOverMessage(target, kHandOverEnd, 0);
}
