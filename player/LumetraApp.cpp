#include "player/LumetraApp.h"

#include "core/Allgemein.h"
#include "core/RegistryKey.h"
#include "core/RunningInstance.h"
#include "core/Settings.h"
#include "player/CmdLineInfo.h"
#include "player/LumetraDlg.h"
#include "platform/dvd/DvdGraphBuilder.h"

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

CLumetraApp::CLumetraApp()
{
    const HRESULT comResult = ::CoInitialize(nullptr);
    m_bComInitialized = SUCCEEDED(comResult);
    // The system's DVD graph builder is an empty shell under Wine: the DVD
    // engine's CoCreateInstance reaches ours instead.
    if (m_bComInitialized)
        m_dwDvdBuilderCookie = RegisterDvdGraphBuilder();
    // No default-programs interface exists yet, so the settings load treats
    // file types the way systems without it do.
    m_pSettings = new CSettings(1);
    CAllgemein::CreateAssociationRegistration();
}

CLumetraApp::~CLumetraApp()
{
    // The interface must go while COM is still up.
    CAllgemein::ReleaseAssociationRegistration();
    delete m_pSettings; // writes every setting back unless uninstall cleared its persistent flag
    m_pSettings = nullptr;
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

    CLumetraDlg mainWindow(&cmdLineInfo, &m_LanguageTables, m_pSettings);
    m_pMainWnd = &mainWindow;
    mainWindow.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

// A language that cannot be loaded leaves the resources' own texts.
void CLumetraApp::LoadLanguageFromRegistry()
{
    m_bLanguageOk = 1;

    CRegistryKey settingsKey;
    if (!settingsKey.Open(HKEY_CURRENT_USER, CSettings::GetProductKeyPath() + L"\\Settings", KEY_READ | KEY_WRITE))
        return;
    DWORD languageType = 0;
    if (!settingsKey.QueryDWord(L"LanguageType", languageType))
        return;
    CString name;
    if (languageType != 0)
    {
        if (settingsKey.QueryString(L"LanguageFile", name, MAX_PATH))
            m_LanguageTables.LoadFile(name);
        return;
    }
    if (!settingsKey.QueryString(L"LanguageResource", name, MAX_PATH))
        return;
    const int resourceId = m_LanguageTables.FindDefine(name);
    if (resourceId >= 0)
        m_LanguageTables.LoadResource(resourceId);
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

// Code 1005 is never sent; "/debug", "/systray", "/hide", "/close" and the
// maintenance switches stay with the second start, and "/language:" is in
// the registry already.
void CLumetraApp::HandOverCommandLine(HWND target, const CCmdLineInfo& cmdLineInfo)
{
    const struct
    {
        int nCode;
        CString strText;
    } texts[] = {
        {1001, cmdLineInfo.m_strFileName}, {1002, cmdLineInfo.GetSize()},
        {1003, cmdLineInfo.GetWndPos()},   {1004, cmdLineInfo.GetJumpToPos()},
        {1006, cmdLineInfo.GetBorderCol()}, {1007, cmdLineInfo.GetAudio()},
    };
    for (const auto& text : texts)
        PostHandOverText(target, text.nCode, text.strText);

    const struct
    {
        int nCode;
        int bOn;
    } flags[] = {
        {3001, cmdLineInfo.GetFullscreen()}, {3002, cmdLineInfo.GetNoFullscreen()},
        {3003, cmdLineInfo.GetCompact()},    {3004, cmdLineInfo.GetNoCompact()},
        {4001, cmdLineInfo.GetLoop()},       {4002, cmdLineInfo.GetNoLoop()},
        {4003, cmdLineInfo.GetCenter()},     {4004, cmdLineInfo.GetNoSplash()},
        {4005, cmdLineInfo.GetPlay()},       {4006, cmdLineInfo.GetPause()},
        {4007, cmdLineInfo.GetBorder()},     {4008, cmdLineInfo.GetNoBorder()},
        {4009, cmdLineInfo.GetMute()},       {4010, cmdLineInfo.GetNoMute()},
    };
    for (const auto& flag : flags)
        PostHandOverMessage(target, flag.nCode, flag.bOn);

    PostHandOverMessage(target, -1, 0);
}
