/*
 * Runs the modal volume and balance dialog. DoModal stores the engine, settings and language
 * pointers, and OnInitDialog remembers the settings' values and places the sliders. Scrolling
 * previews positions on the engine, OK copies the sliders into the settings, and cancel gives the
 * engine the remembered values back. Enter and Esc reach the same handlers as the buttons.
 */
#include "player/AudioSettingsDlg.h"

#include "core/Settings.h"
#include "core/Translation.h"
#include "engines/Media.h"
#include "engines/VolumeUnits.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

BEGIN_MESSAGE_TABLE(CAudioSettingsDlg, CDialog)
    MSG_WM_HSCROLL(&CAudioSettingsDlg::OnHScroll)
    MSG_BN_CLICKED(IDC_BUTTON_OK, &CAudioSettingsDlg::OnBnClickedButtonOk)
    MSG_BN_CLICKED(IDC_BUTTON_RESET, &CAudioSettingsDlg::OnBnClickedButtonReset)
    MSG_BN_CLICKED(IDC_BUTTON_ABBRECHEN, &CAudioSettingsDlg::OnBnClickedButtonAbbrechen)
END_MESSAGE_TABLE()

CAudioSettingsDlg::CAudioSettingsDlg()
    : CDialog(IDD_AUDIO_SETTINGS)
{
}

INT_PTR CAudioSettingsDlg::DoModal(CMedia* pMedia, CSettings* pSettings, CLanguageTables* pLanguage)
{
    m_pMedia = pMedia;
    m_pSettings = pSettings;
    m_pLanguage = pLanguage;
    // Settings are required because OnInitDialog and OK read and write them without a check.
    if (!m_pSettings)
        return -1;
    return CDialog::DoModal();
}

void CAudioSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_SLIDER_VOLUME, m_sldVolume);
    DDX_Control(pDX, IDC_SLIDER_BALANCE, m_sldBalance);
}

BOOL CAudioSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_sldVolume.SetRange(0, 100, TRUE);
    m_sldBalance.SetRange(kBalanceLeft, kBalanceRight, TRUE);
    // Kept in the settings' own units, so cancel can hand them back unconverted; only the volume
    // slider shows percent.
    m_nSavedVolume = m_pSettings->m_nVolume;
    m_nSavedBalance = m_pSettings->m_nBalance;
    m_sldVolume.SetPos(VolumeToPercent(m_nSavedVolume));
    m_sldBalance.SetPos(m_nSavedBalance);
    UpdateData(FALSE);
    TranslateDialog(m_hWnd, m_pLanguage, L"IDD_AUDIO_SETTINGS");
    return TRUE;
}

// The arrow keys' line steps move a slider without a preview; the position
// still counts on OK.
void CAudioSettingsDlg::OnHScroll(UINT nSBCode, UINT /*nPos*/, HWND hScrollBar)
{
    // Page steps and dragging or dropping the thumb preview at once; other scroll codes leave the
    // engine as it is.
    const bool bMove =
        nSBCode == TB_PAGEUP || nSBCode == TB_PAGEDOWN || nSBCode == TB_THUMBPOSITION || nSBCode == TB_THUMBTRACK;
    if (bMove && m_pMedia)
    {
        if (hScrollBar == m_sldVolume.m_hWnd)
            m_pMedia->SetVolume(PercentToVolume(m_sldVolume.GetPos()));
        else if (hScrollBar == m_sldBalance.m_hWnd)
            m_pMedia->SetBalance(m_sldBalance.GetPos());
    }
    Default();
}

void CAudioSettingsDlg::OnBnClickedButtonOk()
{
    // When the data exchange fails, the dialog stays open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    m_pSettings->m_nVolume = PercentToVolume(m_sldVolume.GetPos());
    m_pSettings->m_nBalance = m_sldBalance.GetPos();
    EndDialog(IDOK);
}

// The settings change only on OK.
void CAudioSettingsDlg::OnBnClickedButtonReset()
{
    // 100 percent on the slider goes with kVolumeFull on the engine, and balance 0 is the middle
    // of the slider's range.
    m_sldVolume.SetPos(100);
    m_sldBalance.SetPos(0);
    if (m_pMedia)
    {
        m_pMedia->SetVolume(kVolumeFull);
        m_pMedia->SetBalance(0);
    }
}

void CAudioSettingsDlg::OnBnClickedButtonAbbrechen()
{
    if (m_pMedia)
    {
        m_pMedia->SetVolume(m_nSavedVolume);
        m_pMedia->SetBalance(m_nSavedBalance);
    }
    EndDialog(IDCANCEL);
}

// Enter and the default button: OK.
void CAudioSettingsDlg::OnOK()
{
    OnBnClickedButtonOk();
}

// Esc and the close box: cancel.
void CAudioSettingsDlg::OnCancel()
{
    OnBnClickedButtonAbbrechen();
}

BOOL CAudioSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN)
    {
        switch (pMsg->wParam)
        {
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            break;
        default:
            // Any other key has its code set to 0 before the dialog handles the message, so only
            // the keys listed above act in the dialog.
            pMsg->wParam = 0;
            break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
