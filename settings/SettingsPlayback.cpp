/*
 * Two pages edit the playback and DVD options. Each copies the settings into int tick states and
 * strings when it opens. Each writes them back, and sets m_bPlaybackChanged or m_bDvdChanged, on
 * every click or keystroke. The playback numbers go through ParseLeadingNumber and are raised to
 * their minimums before they are stored.
 */
#include "settings/SettingsPages.h"

#include <climits>

#include "core/Settings.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

namespace
{
// Delays below 0 are stored as 0, and ranges below 1 as 1.
const int kMinPlaybackDelay = 0;
const int kMinJumpingRange = 1;
} // namespace

BEGIN_MESSAGE_TABLE(CSettingsPlayback, CSettingsPage)
    MSG_BN_CLICKED(IDC_PLAYBACK_FULLSCREEN, &CSettingsPlayback::OnSettingChanged)
    MSG_BN_CLICKED(IDC_PLAYBACK_AUTOSTARTVIDEO, &CSettingsPlayback::OnSettingChanged)
    MSG_BN_CLICKED(IDC_PLAYBACK_JUMPTOLASTPOS, &CSettingsPlayback::OnSettingChanged)
    MSG_EN_CHANGE(IDC_PLAYBACK_PLAYBACKDELAY, &CSettingsPlayback::OnSettingChanged)
    MSG_EN_CHANGE(IDC_PLAYBACK_EDIT_JUMPINGRANGE, &CSettingsPlayback::OnSettingChanged)
END_MESSAGE_TABLE()

CSettingsPlayback::CSettingsPlayback(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_PLAYBACK, pLanguage, pSettings, pParent)
{
}

int CSettingsPlayback::ParseLeadingNumber(const CString& strText)
{
    // wcstol skips white space, takes a sign and saturates at the long
    // range, which is the int range here.
    const long nValue = wcstol(strText.GetString(), nullptr, 10);
    // Examples: " 12s" gives 12, "abc" gives 0, and "99999999999" gives the largest int.
    return nValue < INT_MIN ? INT_MIN : nValue > INT_MAX ? INT_MAX : static_cast<int>(nValue);
}

void CSettingsPlayback::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_PLAYBACK_AUTOSTARTVIDEO, m_bAutoStart);
    DDX_Check(pDX, IDC_PLAYBACK_JUMPTOLASTPOS, m_bJumpToLastPos);
    DDX_Text(pDX, IDC_PLAYBACK_PLAYBACKDELAY, m_strPlaybackDelay);
    DDX_Check(pDX, IDC_PLAYBACK_FULLSCREEN, m_bFullscreen);
    DDX_Text(pDX, IDC_PLAYBACK_EDIT_JUMPINGRANGE, m_strJumpingRange);
}

BOOL CSettingsPlayback::OnInitDialog()
{
    m_bAutoStart = m_pSettings->m_bStartMediaAutomatically ? 1 : 0;
    m_bFullscreen = m_pSettings->m_bStartFullscreen ? 1 : 0;
    m_bJumpToLastPos = m_pSettings->m_bJumpToLastPosition ? 1 : 0;
    // Stored numbers are shown as plain decimal, so ParseLeadingNumber reads them back unchanged.
    m_strPlaybackDelay.Format(L"%i", m_pSettings->m_nPlaybackDelay);
    m_strJumpingRange.Format(L"%i", m_pSettings->m_nJumpingRange);
    CSettingsPage::OnInitDialog();
    TranslatePage(L"IDD_SETTINGS_PLAYBACK");
    LeavePlacingToDialog();
    return TRUE;
}

// Every value of the page is written, on every keystroke in the edits too.
// The edits keep what was typed; the corrected number shows next time.
void CSettingsPlayback::OnSettingChanged()
{
    UpdateData(TRUE);
    m_pSettings->m_bStartMediaAutomatically = m_bAutoStart;
    m_pSettings->m_bStartFullscreen = m_bFullscreen;
    m_pSettings->m_bJumpToLastPosition = m_bJumpToLastPos;
    const int nDelay = ParseLeadingNumber(m_strPlaybackDelay);
    const int nRange = ParseLeadingNumber(m_strJumpingRange);
    // Example: a delay of "-5" stores 0, and a range of "0" or "" stores 1.
    m_pSettings->m_nPlaybackDelay = nDelay < kMinPlaybackDelay ? kMinPlaybackDelay : nDelay;
    m_pSettings->m_nJumpingRange = nRange < kMinJumpingRange ? kMinJumpingRange : nRange;
    // Set on every call, so a keystroke that leaves a value as it was still counts as a change.
    m_pSettings->m_bPlaybackChanged = 1;
}

BEGIN_MESSAGE_TABLE(CSettingsDVD, CSettingsPage)
    MSG_BN_CLICKED(IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT, &CSettingsDVD::OnBnClickedDvdEnableSubtitlesByDefault)
END_MESSAGE_TABLE()

CSettingsDVD::CSettingsDVD(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_DVD, pLanguage, pSettings, pParent)
{
}

void CSettingsDVD::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT, m_bEnableSubtitles);
}

BOOL CSettingsDVD::OnInitDialog()
{
    // Set to 0 or 1 for DDX_Check.
    m_bEnableSubtitles = m_pSettings->m_bEnableSubtitlesByDefault ? 1 : 0;
    CSettingsPage::OnInitDialog();
    TranslatePage(L"IDD_SETTINGS_DVD");
    LeavePlacingToDialog();
    return TRUE;
}

void CSettingsDVD::OnBnClickedDvdEnableSubtitlesByDefault()
{
    UpdateData(TRUE);
    // Each click writes only this value and the flag.
    m_pSettings->m_bEnableSubtitlesByDefault = m_bEnableSubtitles;
    m_pSettings->m_bDvdChanged = 1;
}
