#include "settings/SettingsPages.h"

#include "core/Settings.h"
#include "resources/resource.h"

#include <vector>

namespace
{

const wchar_t kCurrent[] = L"Current";
const wchar_t* const kRenderers[] = {L"Video Renderer", L"Video Mixing Renderer 7", L"Video Mixing Renderer 9",
                                     L"Enhanced Video Renderer"};
const int kNoDevice = -1;

int AddEntry(HWND hCombo, const CString& strText, LPARAM data = 0)
{
    const int nIndex =
        static_cast<int>(::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString())));
    if (nIndex >= 0)
        ::SendMessageW(hCombo, CB_SETITEMDATA, nIndex, data);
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

BOOL CSettingsVideo::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    TranslatePage(L"IDD_SETTINGS_VIDEO");
    const CString strDontChange = m_pLanguage ? m_pLanguage->Code(L"DONTCHANGE") : CString();

    const HWND hMonitor = ::GetDlgItem(m_hWnd, IDC_MONITOR);
    ::SendMessageW(hMonitor, CB_SETCURSEL, AddEntry(hMonitor, strDontChange, kNoDevice), 0);
    int nChosenDevice = kNoDevice;
    for (const CMonitorEntry& monitor : ListMonitors(*m_pDisplay))
    {
        const int nIndex = AddEntry(hMonitor, monitor.strText, monitor.nDevice);
        // Device names compare exactly.
        if (monitor.strDeviceName == m_pSettings->m_strDisplayDevice)
        {
            ::SendMessageW(hMonitor, CB_SETCURSEL, nIndex, 0);
            nChosenDevice = monitor.nDevice;
        }
    }
    FillDisplaySettings(nChosenDevice);

    const HWND hRenderer = ::GetDlgItem(m_hWnd, IDC_VIDEO_RENDERER);
    AddEntry(hRenderer, m_pLanguage ? m_pLanguage->Code(L"DEFAULT_VIDEO_RENDERER") : CString());
    for (const wchar_t* pszRenderer : kRenderers)
        AddEntry(hRenderer, pszRenderer);
    SelectMatchingEntry(IDC_VIDEO_RENDERER, m_pSettings->m_strVideoRenderer);

    LeavePlacingToDialog();
    return TRUE;
}

void CSettingsVideo::FillDisplaySettings(int nDevice)
{
    const HWND hResolutions = ::GetDlgItem(m_hWnd, IDC_DISPLAYSETTINGS);
    ::SendMessageW(hResolutions, CB_RESETCONTENT, 0, 0);
    AddEntry(hResolutions, m_pLanguage ? m_pLanguage->Code(L"DONTCHANGE") : CString());
    const CString strDevice = GetDisplayDeviceName(*m_pDisplay, nDevice, m_pSettings->m_hMainWnd);
    std::vector<CString> resolutions;
    if (ListResolutions(*m_pDisplay, strDevice, resolutions))
    {
        for (const CString& strResolution : resolutions)
            AddEntry(hResolutions, strResolution);
    }
    SelectMatchingEntry(IDC_DISPLAYSETTINGS, m_pSettings->m_strDisplaySettings);
}

// As the combo box's own search does: from the second entry round to the
// first, an entry that begins with the text, letter case aside.
void CSettingsVideo::SelectMatchingEntry(int nId, const CString& strText)
{
    const HWND hCombo = ::GetDlgItem(m_hWnd, nId);
    const LRESULT nFound = ::SendMessageW(hCombo, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
    ::SendMessageW(hCombo, CB_SETCURSEL, nFound == CB_ERR ? 0 : nFound, 0);
}

CString CSettingsVideo::GetChoice(int nId) const
{
    const HWND hCombo = ::GetDlgItem(m_hWnd, nId);
    const LRESULT nIndex = ::SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    if (nIndex == CB_ERR || nIndex == 0)
        return kCurrent;
    std::vector<wchar_t> text(static_cast<size_t>(::SendMessageW(hCombo, CB_GETLBTEXTLEN, nIndex, 0)) + 1);
    ::SendMessageW(hCombo, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void CSettingsVideo::OnCbnSelchangeMonitor()
{
    m_pSettings->m_strDisplayDevice = kCurrent;
    int nDevice = kNoDevice;
    const HWND hMonitor = ::GetDlgItem(m_hWnd, IDC_MONITOR);
    const LRESULT nIndex = ::SendMessageW(hMonitor, CB_GETCURSEL, 0, 0);
    if (nIndex != CB_ERR)
    {
        const int nChosen = static_cast<int>(::SendMessageW(hMonitor, CB_GETITEMDATA, nIndex, 0));
        DISPLAY_DEVICEW device = {};
        if (nChosen >= 0 && m_pDisplay->GetDevice(static_cast<DWORD>(nChosen), device))
        {
            m_pSettings->m_strDisplayDevice = device.DeviceName;
            nDevice = nChosen;
        }
    }
    // The stored resolution stays, even when this device does not offer it.
    FillDisplaySettings(nDevice);
    m_pSettings->m_bVideoChanged = 1;
}

void CSettingsVideo::OnCbnSelchangeDisplaysettings()
{
    m_pSettings->m_strDisplaySettings = GetChoice(IDC_DISPLAYSETTINGS);
    m_pSettings->m_bVideoChanged = 1;
}

void CSettingsVideo::OnCbnSelchangeVideoRenderer()
{
    m_pSettings->m_strVideoRenderer = GetChoice(IDC_VIDEO_RENDERER);
    m_pSettings->m_bVideoChanged = 1;
}
