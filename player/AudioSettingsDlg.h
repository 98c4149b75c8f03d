#pragma once

#include "platform/framework/Dialog.h"
#include "player/controls/LumeSliderCtrl.h"

class CLanguageTables;
class CMedia;
class CSettings;

// Volume and balance, previewed on the open engine while the dialog is open
// and stored into the settings on OK; cancelling gives the engine its old
// values back. The main window keeps one for its whole life.
class CAudioSettingsDlg : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    CAudioSettingsDlg();

    using CDialog::DoModal;
    // -1 without settings, without opening anything; else IDOK or IDCANCEL.
    // The engine may be null: then only the settings change.
    virtual INT_PTR DoModal(CMedia* pMedia, CSettings* pSettings, CLanguageTables* pLanguage);
    // The engine is going away while the dialog may be open.
    void ForgetMedia() { m_pMedia = nullptr; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CLumeSliderCtrl m_sldVolume;  // percent, 0 to 100
    CLumeSliderCtrl m_sldBalance; // -10000 to 10000
    CMedia* m_pMedia = nullptr;   // not owned
    CSettings* m_pSettings = nullptr;
    CLanguageTables* m_pLanguage = nullptr;
    int m_nSavedVolume = 0;
    int m_nSavedBalance = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnHScroll(UINT nSBCode, UINT nPos, HWND hScrollBar);
    void OnBnClickedButtonOk();
    void OnBnClickedButtonReset();
    void OnBnClickedButtonAbbrechen();
};
