#pragma once

#include "platform/framework/Dialog.h"

// Asks for the address of a stream. Ends with IDOK only with an address that
// is not empty (blanks count as an address); Esc cancels.
class StreamingDlg : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    explicit StreamingDlg(CWnd* pParent = nullptr);

    CString m_strUrl;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBnClickedButtonStream();
};
