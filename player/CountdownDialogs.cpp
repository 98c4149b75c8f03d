/*
 * Countdown dialogs: the base class counts m_nSeconds down on a one-second timer and ends the
 * dialog with OnOK after the last second, while its button ends it with OnCancel. The shutdown and
 * playback-delay dialogs only choose the template, the translation section and the start count.
 * The shutdown dialog receives its language tables in DoModal rather than in its constructor.
 */
#include "player/CountdownDialogs.h"

#include "core/LanguageTables.h"
#include "core/Translation.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

namespace
{
const UINT kTickMs = 1000;
} // namespace

CString FormatCountdownText(int nSeconds, const CString& strSecondsWord)
{
    CString text;
    text.Format(L"%i ", nSeconds);
    return text + strSecondsWord;
}

int CountdownStartSeconds(int nSeconds)
{
    // A count of 0 or a negative count becomes 1.
    return nSeconds < 1 ? 1 : nSeconds;
}

BEGIN_MESSAGE_TABLE(CCountdownDialog, CDialog)
    MSG_WM_TIMER(&CCountdownDialog::OnTimer)
    MSG_BN_CLICKED(IDC_BUTTON_ABBRECHEN, &CCountdownDialog::OnBnClickedButtonAbbrechen)
END_MESSAGE_TABLE()

CCountdownDialog::CCountdownDialog(UINT nTemplateId, const wchar_t* pszSection, CLanguageTables* pLanguage,
                                   int nSeconds)
    : CDialog(nTemplateId),
      m_pLanguage(pLanguage),
      m_nSeconds(CountdownStartSeconds(nSeconds)),
      m_pszSection(pszSection),
      m_nStartSeconds(m_nSeconds)
{
}

void CCountdownDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_COUNTDOWN, m_strCountdown);
}

BOOL CCountdownDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nSeconds = m_nStartSeconds;
    ShowCountdown();
    SetTimer(ID_Shutdown_Timer, kTickMs);
    TranslateDialog(m_hWnd, m_pLanguage, m_pszSection);
    return TRUE;
}

// Every tick counts, whatever its timer; the timer goes with the window.
void CCountdownDialog::OnTimer(UINT_PTR)
{
    // With 1 shown, the next tick ends the dialog: a count of 3 shows 3, then 2, then 1, and ends
    // on the third tick.
    if (m_nSeconds <= 1)
    {
        OnOK();
        return;
    }
    --m_nSeconds;
    ShowCountdown();
    Default();
}

void CCountdownDialog::OnBnClickedButtonAbbrechen()
{
    OnCancel();
}

void CCountdownDialog::ShowCountdown()
{
    // Without language tables the word is empty, and the text ends in the blank.
    m_strCountdown = FormatCountdownText(m_nSeconds, m_pLanguage ? m_pLanguage->Code(L"SECONDS") : CString());
    UpdateData(FALSE);
}

CShutdownDialog::CShutdownDialog()
    : CCountdownDialog(IDD_SHUTDOWN, L"IDD_SHUTDOWN", nullptr, kSeconds)
{
}

INT_PTR CShutdownDialog::DoModal(CLanguageTables* pLanguage)
{
    // Set before the modal loop so that OnInitDialog and every tick use these tables.
    m_pLanguage = pLanguage;
    return CDialog::DoModal();
}

CPlaybackDelayDialog::CPlaybackDelayDialog(CLanguageTables* pLanguage, int nSeconds)
    : CCountdownDialog(IDD_PLAYBACKDELAY, L"IDD_PLAYBACKDELAY", pLanguage, nSeconds)
{
}
