#include "player/LumetraDlg.h"

#include <shellapi.h>

#include <iterator>

#include "core/LanguageTables.h"
#include "core/RegistryKey.h"
#include "core/Settings.h"
#include "core/Translation.h"
#include "engines/Media.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/DonationPage.h"

namespace
{

// By the "ProcessPriority" index.
const DWORD kPriorityClasses[] = {
    IDLE_PRIORITY_CLASS,     NORMAL_PRIORITY_CLASS,       HIGH_PRIORITY_CLASS,
    REALTIME_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS,
};

} // namespace

void OpenAddressInBrowser(HWND hOwner, const CString& strAddress)
{
    ::ShellExecuteW(hOwner, L"open", strAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

// Only media with video keeps the screen awake.
void CLumetraDlg::SuspendPowerManagement()
{
    if (m_pMedia && m_pMedia->HasVideo())
        m_PowerManagement.Suspend();
}

// Whatever is open now: what was suspended for earlier media comes back too.
void CLumetraDlg::RestorePowerManagement()
{
    m_PowerManagement.Restore();
}

DWORD CLumetraDlg::GetPriorityClass(int nProcessPriority)
{
    if (nProcessPriority < 0 || nProcessPriority >= static_cast<int>(std::size(kPriorityClasses)))
        return 0;
    return kPriorityClasses[nProcessPriority];
}

// A value outside the table (an edited registry value) leaves the priority as it is.
void CLumetraDlg::ApplyProcessPriority()
{
    const DWORD dwClass = GetPriorityClass(m_pSettings->m_nProcessPriority);
    if (dwClass)
        ::SetPriorityClass(::GetCurrentProcess(), dwClass);
}

void CLumetraDlg::ApplyGeneralSettings()
{
    CreateToolBar();
    RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
    RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
    RelayoutWindow();
    ApplyProcessPriority();
    if (m_nPlayState == MEDIA_STATE_RUNNING)
    {
        if (m_pSettings->m_bDeactivatePowerManagement)
            SuspendPowerManagement();
        else
            RestorePowerManagement();
    }
}

void CLumetraDlg::ApplyChangedLanguage()
{
    if (m_pSettings->m_nLanguageType == CLanguageTables::TypeResource)
        m_pLanguage->LoadResource(m_pLanguage->FindDefine(m_pSettings->m_strLanguageResource));
    else if (m_pSettings->m_nLanguageType == CLanguageTables::TypeFile)
        m_pLanguage->LoadFile(m_pSettings->m_strLanguageFile);
    // A language that did not load keeps the old texts, translated again.
    TranslateMenusAndToolBar(m_ContextMenu, m_pMenuBar, m_pLanguage, m_pPopupMenus.get(), &m_ToolBarButtons, m_ToolTip,
                             m_pToolBar ? m_pToolBar->m_hWnd : nullptr, m_hWnd);
    if (m_PlaylistDlg.m_hWnd)
        TranslateDialog(m_PlaylistDlg.m_hWnd, m_pLanguage, L"IDD_PLAYLIST_DIALOG");
}

void CLumetraDlg::OnDateiEinstellungen()
{
    if (!m_pLanguage || !m_SettingsUi.pfnCreateSettingsDialog)
        return;
    // The tray icon's menu reaches the window while the dialog is open: one
    // settings dialog at a time, brought to the front.
    if (m_pSettingsDlg)
    {
        ::SetForegroundWindow(m_pSettingsDlg->m_hWnd);
        return;
    }
    m_pSettings->ClearChangedFlags();
    m_pSettingsDlg = m_SettingsUi.pfnCreateSettingsDialog(m_pLanguage, m_pSettings, this);
    if (!m_pSettingsDlg)
        return;
    const INT_PTR nResult = RunModalDialog([&] { return m_pSettingsDlg->DoModal(); });
    m_pSettingsDlg.reset();
    if (nResult != IDOK || m_bTornDown)
        return;

    if (m_pSettings->m_bLanguageChanged)
        ApplyChangedLanguage();
    if (m_pSettings->m_bGeneralChanged)
        ApplyGeneralSettings();
    if (m_pSettings->m_bVideoChanged)
        m_pSettings->ParseDisplaySettings();
    m_pSettings->SaveToRegistry();
    // After the save: the elevated instance reads the list from the registry.
    if (m_pSettings->m_bFileAssocsChanged)
        m_pSettings->ApplyFileAssociations();
}

// An accepted update has started the new program's first step, which waits
// for this program to end.
void CLumetraDlg::OnHilfeUpdate()
{
    if (!m_pLanguage || !m_SettingsUi.pfnRunUpdateDialog)
        return;
    const INT_PTR nResult = RunModalDialog([&] { return m_SettingsUi.pfnRunUpdateDialog(m_pLanguage, this); });
    if (nResult == IDOK && !m_bTornDown)
        EndDialog(0);
}

CString CLumetraDlg::GetWebSite() const
{
    CString strWebSite = kDefaultWebSite;
    CRegistryKey settingsKey;
    if (settingsKey.Open(HKEY_CURRENT_USER, CSettings::GetProductKeyPath() + L"\\Settings"))
        settingsKey.QueryString(L"WebSite", strWebSite, kMaxRegistryText);
    return strWebSite;
}

// The site comes from a setting: an address that is not a plain web address
// is not handed to the shell.
void CLumetraDlg::OnDonateDonate()
{
    CString strAddress;
    if (MakeDonationAddress(GetWebSite(), strAddress))
        m_pfnOpenAddress(m_hWnd, strAddress);
}
