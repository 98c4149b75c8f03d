/*
 * Fills the video settings page's three combo boxes (monitor, resolution and renderer) from the
 * display's device list and the stored settings, and writes each new choice back into the
 * settings. Entry 0 of each box, the "don't change" or default-renderer text, is stored as
 * "Current", and each monitor entry carries its device index as item data. OnInitDialog fills all
 * three boxes, and a monitor change refills the resolution box for that device through
 * FillDisplaySettings. Every change handler also sets m_bVideoChanged.
 */
#include "settings/SettingsPages.h"

#include "core/Settings.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

#include <vector>

namespace
{

// Stored for entry 0 or no selection, and as the display device when the chosen monitor yields no
// device.
const wchar_t kCurrent[] = L"Current";
const wchar_t* const kRenderers[] = {L"Video Renderer", L"Video Mixing Renderer 7", L"Video Mixing Renderer 9",
                                     L"Enhanced Video Renderer"};
// Item data of the first monitor entry; because it is negative, OnCbnSelchangeMonitor skips the
// device lookup for it.
const int kNoDevice = -1;

// Returns the new entry's index, or AddString's negative error, in which case no item data is set;
// OnInitDialog passes that index straight to SetCurSel.
int AddEntry(CComboBox& combo, const CString& strText, LPARAM data = 0)
{
    const int nIndex = combo.AddString(strText);
    if (nIndex >= 0)
        combo.SetItemData(nIndex, static_cast<DWORD_PTR>(data));
    return nIndex;
}

} // namespace

BEGIN_MESSAGE_TABLE(CSettingsVideo, CSettingsPage)
    MSG_CONTROL(CBN_SELCHANGE, IDC_MONITOR, &CSettingsVideo::OnCbnSelchangeMonitor)
    MSG_CONTROL(CBN_SELCHANGE, IDC_DISPLAYSETTINGS, &CSettingsVideo::OnCbnSelchangeDisplaysettings)
    MSG_CONTROL(CBN_SELCHANGE, IDC_VIDEO_RENDERER, &CSettingsVideo::OnCbnSelchangeVideoRenderer)
END_MESSAGE_TABLE()

CSettingsVideo::CSettingsVideo(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_VIDEO, pLanguage, pSettings, pParent)
{
}

void CSettingsVideo::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_MONITOR, m_cmbMonitor);
    DDX_Control(pDX, IDC_DISPLAYSETTINGS, m_cmbDisplaySettings);
    DDX_Control(pDX, IDC_VIDEO_RENDERER, m_cmbVideoRenderer);
}

BOOL CSettingsVideo::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    TranslatePage(L"IDD_SETTINGS_VIDEO");
    const CString strDontChange = m_pLanguage ? m_pLanguage->Code(L"DONTCHANGE") : CString();

    m_cmbMonitor.SetCurSel(AddEntry(m_cmbMonitor, strDontChange, kNoDevice));
    int nChosenDevice = kNoDevice;
    // Each monitor whose device name equals the stored one takes the selection, so with duplicates
    // the last one wins; its device index decides whose resolutions are listed.
    for (const CMonitorEntry& monitor : ListMonitors(*m_pDisplay))
    {
        const int nIndex = AddEntry(m_cmbMonitor, monitor.strText, monitor.nDevice);
        // Device names compare exactly.
        if (monitor.strDeviceName == m_pSettings->m_strDisplayDevice)
        {
            m_cmbMonitor.SetCurSel(nIndex);
            nChosenDevice = monitor.nDevice;
        }
    }
    FillDisplaySettings(nChosenDevice);

    AddEntry(m_cmbVideoRenderer, m_pLanguage ? m_pLanguage->Code(L"DEFAULT_VIDEO_RENDERER") : CString());
    for (const wchar_t* pszRenderer : kRenderers)
        AddEntry(m_cmbVideoRenderer, pszRenderer);
    SelectMatchingEntry(m_cmbVideoRenderer, m_pSettings->m_strVideoRenderer);

    LeavePlacingToDialog();
    return TRUE;
}

void CSettingsVideo::FillDisplaySettings(int nDevice)
{
    // Emptied first because each monitor change calls this again; entry 0 then holds the "don't
    // change" text once more.
    m_cmbDisplaySettings.ResetContent();
    AddEntry(m_cmbDisplaySettings, m_pLanguage ? m_pLanguage->Code(L"DONTCHANGE") : CString());
    const CString strDevice = GetDisplayDeviceName(*m_pDisplay, nDevice, m_pSettings->m_hMainWnd);
    std::vector<CString> resolutions;
    // When listing fails, only entry 0 remains, and the selection below falls to it.
    if (ListResolutions(*m_pDisplay, strDevice, resolutions))
    {
        for (const CString& strResolution : resolutions)
            AddEntry(m_cmbDisplaySettings, strResolution);
    }
    SelectMatchingEntry(m_cmbDisplaySettings, m_pSettings->m_strDisplaySettings);
}

// As the combo box's own search does: from the second entry round to the
// first, an entry that begins with the text, letter case aside.
void CSettingsVideo::SelectMatchingEntry(CComboBox& combo, const CString& strText)
{
    const int nFound = combo.FindString(0, strText);
    // No match selects entry 0. Example: a stored "Video Mixing Renderer 9" skips entries 1 and 2,
    // which do not begin with it, and selects entry 3.
    combo.SetCurSel(nFound == CB_ERR ? 0 : nFound);
}

CString CSettingsVideo::GetChoice(const CComboBox& combo)
{
    const int nIndex = combo.GetCurSel();
    // Index 0 shows translated words, so "Current" is stored for it rather than the text on
    // screen.
    if (nIndex == CB_ERR || nIndex == 0)
        return kCurrent;
    return combo.GetLBText(nIndex);
}

void CSettingsVideo::OnCbnSelchangeMonitor()
{
    // Set first, so that no selection, the kNoDevice entry or a failed device lookup all leave
    // "Current".
    m_pSettings->m_strDisplayDevice = kCurrent;
    int nDevice = kNoDevice;
    const int nIndex = m_cmbMonitor.GetCurSel();
    if (nIndex != CB_ERR)
    {
        const int nChosen = static_cast<int>(m_cmbMonitor.GetItemData(nIndex));
        DISPLAY_DEVICEW device = {};
        if (nChosen >= 0 && m_pDisplay->GetDevice(static_cast<DWORD>(nChosen), device))
        {
            m_pSettings->m_strDisplayDevice = device.DeviceName;
            nDevice = nChosen;
        }
    }
    // The stored resolution stays, even when this device does not offer it.
    FillDisplaySettings(nDevice);
    // Set on every selection change, even when the same entry is picked again.
    m_pSettings->m_bVideoChanged = 1;
}

void CSettingsVideo::OnCbnSelchangeDisplaysettings()
{
    m_pSettings->m_strDisplaySettings = GetChoice(m_cmbDisplaySettings);
    m_pSettings->m_bVideoChanged = 1;
}

void CSettingsVideo::OnCbnSelchangeVideoRenderer()
{
    m_pSettings->m_strVideoRenderer = GetChoice(m_cmbVideoRenderer);
    m_pSettings->m_bVideoChanged = 1;
}
