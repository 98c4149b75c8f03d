/*
 * Shows a media's duration and, when its engine is DirectShow, the filters of its graph, whose
 * property pages open from the list. DoModal stores the media and language pointers before the
 * modal loop starts, so OnInitDialog can read them. OnInitDialog writes the duration through data
 * exchange, has the engine fill the list, and then translates the dialog. The properties button
 * and a double-click both take the selected list text as the filter name and pass it back to the
 * same engine.
 */
#include "player/CodecDialog.h"

#include "core/LanguageTables.h"
#include "core/Translation.h"
#include "engines/DirectShow.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

BEGIN_MESSAGE_TABLE(CCodecDialog, CDialog)
    MSG_BN_CLICKED(IDC_BUTTON_EIGENSCHAFTEN, &CCodecDialog::OnBnClickedButtonEigenschaften)
    MSG_CONTROL(LBN_DBLCLK, IDC_LIST_CODEC, &CCodecDialog::OnLbnDblclkListCodec)
    MSG_BN_CLICKED(IDC_BUTTON_SCHLIESSEN, &CCodecDialog::OnBnClickedButtonSchliessen)
END_MESSAGE_TABLE()

CString FormatCodecDuration(int nHundredths)
{
    // Whole seconds are truncated: 365999 hundredths give 3659 seconds, which is 1 hour, 0 minutes
    // and 59 seconds, shown as "01:00:59,000".
    const int nSeconds = nHundredths / 100;
    const int nHours = nSeconds / 3600;
    const int nMinutes = (nSeconds - nHours * 3600) / 60;
    CString text;
    text.Format(L"%.2i:%.2i:%.2i,%.3i", nHours, nMinutes, nSeconds - nHours * 3600 - nMinutes * 60, 0);
    return text;
}

CCodecDialog::CCodecDialog(CWnd* pParent)
    : CDialog(IDD_CODEC_DIALOG, pParent)
{
}

INT_PTR CCodecDialog::DoModal(CMedia* pMedia, CLanguageTables* pLanguage)
{
    m_pMedia = pMedia;
    m_pLanguage = pLanguage;
    return CDialog::DoModal();
}

void CCodecDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LIST_CODEC, m_lstFilters);
    DDX_Text(pDX, IDC_DURATION, m_strDuration);
}

BOOL CCodecDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pLanguage)
        SetWindowText(m_pLanguage->Code(L"PROPERTIES_MEDIA"));
    if (m_pMedia)
    {
        m_strDuration = FormatCodecDuration(m_pMedia->GetDuration());
        // Writes m_strDuration into IDC_DURATION; the list is filled only after this.
        UpdateData(FALSE);
        // Only a DirectShow engine has filters; the list sorts their names.
        if (auto* pDirectShow = dynamic_cast<CDirectShow*>(m_pMedia))
        {
            pDirectShow->FillFilterList(m_lstFilters.m_hWnd, 0);
            // Selects the first filter so that the properties button works at once; on an empty
            // list nothing gets selected.
            m_lstFilters.SendMessage(LB_SETCURSEL, 0);
        }
    }
    TranslateDialog(m_hWnd, m_pLanguage, L"IDD_CODEC_DIALOG");
    return TRUE;
}

void CCodecDialog::OnBnClickedButtonEigenschaften()
{
    const int nSelected = static_cast<int>(m_lstFilters.SendMessage(LB_GETCURSEL));
    auto* pDirectShow = dynamic_cast<CDirectShow*>(m_pMedia);
    // Nothing happens without a selection (LB_ERR is negative) or when the engine is not
    // DirectShow, including after ForgetMedia has set it to null, since dynamic_cast of null gives
    // null.
    if (nSelected < 0 || !pDirectShow)
        return;
    const int nLength = static_cast<int>(m_lstFilters.SendMessage(LB_GETTEXTLEN, nSelected));
    if (nLength <= 0)
        return;
    CString strName;
    // The buffer holds nLength characters plus the terminator that LB_GETTEXT writes.
    m_lstFilters.SendMessage(LB_GETTEXT, nSelected, reinterpret_cast<LPARAM>(strName.GetBuffer(nLength + 1)));
    strName.ReleaseBuffer();
    pDirectShow->ShowFilterProperties(strName, m_hWnd);
}

void CCodecDialog::OnLbnDblclkListCodec()
{
    OnBnClickedButtonEigenschaften();
}

void CCodecDialog::OnBnClickedButtonSchliessen()
{
    // Ends the modal loop with IDCANCEL.
    EndDialog(IDCANCEL);
}
