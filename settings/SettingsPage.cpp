/*
 * Shared helpers of the settings pages, and the two pages that only show their templates.
 */
#include "settings/SettingsPage.h"

#include "core/Translation.h"
#include "resources/resource.h"

void CSettingsPage::TranslatePage(const wchar_t* pszSection)
{
    // Sets the page's control texts from the given section of the language tables.
    TranslateDialog(m_hWnd, m_pLanguage, pszSection);
}

void CSettingsPage::LeavePlacingToDialog()
{
    // SWP_NOACTIVATE keeps the focus where it was.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

CSettingsDreambox::CSettingsDreambox(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_DREAMBOX, pLanguage, pSettings, pParent)
{
}

CSettingsVDR::CSettingsVDR(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_VDR, pLanguage, pSettings, pParent)
{
}
