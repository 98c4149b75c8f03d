/*
 * On each opening, fills the about box's program text with build and process details, pushes it to
 * its control through data exchange, and binds the two link controls to their addresses.
 */
#include "player/InfoDlg.h"

#include "core/Allgemein.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

const wchar_t CInfoDlg::kHomepageUrl[] = L"https://lumetra.example.org/";
const wchar_t CInfoDlg::kSupportUrl[] = L"mailto:support@lumetra.example.org";

CInfoDlg::CInfoDlg()
    : CDialog(IDD_INFO)
{
}

void CInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PROGRAMMING, m_strProgramming);
}

BOOL CInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Built from scratch each time: the object is shown again and again.
    m_strProgramming = L"powered by FFmpeg";
    m_strProgramming += L"\nBuild\t: " + CAllgemein::GetProductVersion();
    if (CAllgemein::IsNative64BitProcess())
        m_strProgramming += L" for AMD64/EM64T (x64)";
    m_strProgramming += L"\n\n(c) 2009-2026 the Lumetra team";
    // FALSE moves m_strProgramming into the IDC_PROGRAMMING control.
    UpdateData(FALSE);

    // The controls are new windows at every opening.
    if (!m_lnkHomepage.m_hWnd)
    {
        // Subclassing happens only while the link is unattached, so it is never attached to a
        // window twice.
        m_lnkHomepage.SubclassDlgItem(IDS_HOMEPAGE, this);
        m_lnkHomepage.SetUrl(kHomepageUrl);
    }
    if (!m_lnkEmail.m_hWnd)
    {
        m_lnkEmail.SubclassDlgItem(IDS_EMAIL, this);
        m_lnkEmail.SetUrl(kSupportUrl);
    }
    return TRUE;
}

BOOL CInfoDlg::PreTranslateMessage(MSG* pMsg)
{
    // Zeroing wParam instead of swallowing the message still lets the base handler run, only with
    // no key left to act on.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE &&
        pMsg->wParam != VK_SPACE)
        pMsg->wParam = 0;
    return CDialog::PreTranslateMessage(pMsg);
}
