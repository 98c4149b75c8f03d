#pragma once

#include "platform/framework/Dialog.h"

class CLanguageTables;
class CSettings;

// A page of the settings dialog: a child dialog that edits the dialog's
// working copy as the user changes each control. Enter and Esc inside a page
// do nothing: a page never closes itself.
class CSettingsPage : public CDialog
{
public:
    CSettingsPage(UINT nTemplateId, CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
        : CDialog(nTemplateId, pParent),
          m_pSettings(pSettings),
          m_pLanguage(pLanguage),
          m_nTemplateId(nTemplateId)
    {
    }

    void OnOK() override {}
    void OnCancel() override {}

    UINT GetTemplateId() const { return m_nTemplateId; }

protected:
    void TranslatePage(const wchar_t* pszSection);
    // At 0, 0 with no size, z-order kept: the settings dialog places it.
    void LeavePlacingToDialog();

    CSettings* m_pSettings;       // the working copy; not owned
    CLanguageTables* m_pLanguage; // not owned

private:
    UINT m_nTemplateId;
};

// The two pages under "Streaming" have nothing on them yet.
class CSettingsDreambox : public CSettingsPage
{
public:
    CSettingsDreambox(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent);
};

class CSettingsVDR : public CSettingsPage
{
public:
    CSettingsVDR(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent);
};
