#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/String.h"
#include "player/controls/Hyperlink.h"

// The about box. The main window keeps one for its whole life and shows it
// again and again; each opening builds its texts and links anew.
class CInfoDlg : public CDialog
{
public:
    CInfoDlg();

    // Only Enter, Esc and Space act: Tab does not move the focus.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The maker's addresses behind the two links.
    static const wchar_t kHomepageUrl[];
    static const wchar_t kSupportUrl[];

    CString m_strProgramming;
    CHyperlink m_lnkHomepage;
    CHyperlink m_lnkEmail;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
