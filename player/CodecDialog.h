#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/String.h"

class CLanguageTables;
class CMedia;

// Media properties: the duration and, for a DirectShow engine, the filters
// of its graph with their property pages. Opened by the main window only
// while media is open and only with language tables.
class CCodecDialog : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    explicit CCodecDialog(CWnd* pParent);

    using CDialog::DoModal;
    virtual INT_PTR DoModal(CMedia* pMedia, CLanguageTables* pLanguage);
    // The engine is going away while the dialog is open.
    void ForgetMedia() { m_pMedia = nullptr; }

    CWnd m_lstFilters;
    CString m_strDuration;
    CMedia* m_pMedia = nullptr;             // not owned
    CLanguageTables* m_pLanguage = nullptr; // not owned

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnBnClickedButtonEigenschaften();
    void OnLbnDblclkListCodec();
    void OnBnClickedButtonSchliessen();
};

// "hh:mm:ss,000" of a duration in hundredths of a second: the fraction
// always reads 000.
CString FormatCodecDuration(int nHundredths);
