/*
 * A modal dialog with one edit field bound to m_strUrl; OK, Enter and the stream button all end it
 * the same way.
 */
#include "player/StreamingDlg.h"

#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

BEGIN_MESSAGE_TABLE(StreamingDlg, CDialog)
    MSG_BN_CLICKED(IDC_BUTTON_STREAM, &StreamingDlg::OnBnClickedButtonStream)
END_MESSAGE_TABLE()

StreamingDlg::StreamingDlg(CWnd* pParent)
    : CDialog(IDD_STREAMING, pParent)
{
}

void StreamingDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_EDIT_URL, m_strUrl);
}

BOOL StreamingDlg::OnInitDialog()
{
    // Shows an address set in m_strUrl before the dialog runs.
    UpdateData(FALSE);
    return TRUE;
}

// Enter comes here as IDOK.
void StreamingDlg::OnOK()
{
    UpdateData(TRUE);
    // An empty field keeps the dialog open.
    if (!m_strUrl.IsEmpty())
        EndDialog(IDOK);
}

void StreamingDlg::OnBnClickedButtonStream()
{
    OnOK();
}
