#pragma once

#include <memory>

#include "core/Settings.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/GdiObjects.h"
#include "platform/framework/Static.h"
#include "platform/framework/TreeCtrl.h"
#include "player/SettingsUi.h"
#include "player/controls/XPButton.h"
#include "settings/DisplayModes.h"
#include "platform/framework/FolderBrowser.h"
#include "settings/SettingsPage.h"

class CLanguageTables;

// What the pages ask the system for; tests put fakes in.
struct CSettingsSeams
{
    IDisplaySystem* pDisplay = &GetSystemDisplaySystem();
    FolderBrowser pfnBrowseForFolder = BrowseForFolder;
};

// The one dialog in which the user edits the options: a category tree, a
// blue title band and one page at a time under it, all working on a copy of
// the application settings. OK copies back what the pages edited; Cancel,
// Esc and the close box drop the copy.
class CSettingsDialog : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    CSettingsDialog(CLanguageTables* pLanguage, CSettings* pAppSettings, CWnd* pParent);
    ~CSettingsDialog() override;

    // Copies into the application settings the families whose changed flag
    // the working copy carries, and the six flags. Everything else the main
    // window may have changed while the dialog was open (window place and
    // modes, playlist window, volume) stays as the main window left it.
    static void CopyEditedSettings(const CSettings& workingCopy, CSettings* pAppSettings);

    CSettingsPage* GetPage() const { return m_pPage.get(); }
    // The tree item of a page template (the file-type pages by their mask).
    HTREEITEM GetPageItem(UINT nTemplateId, int nCategoryMask = 0) const;

    // Settings dialog: data model (SettingsDialog.cpp)
    CSettings m_settings{0}; // the working copy: never loads or saves
    CSettingsSeams m_seams;
    bool m_bShieldShown = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // IDOK from anywhere ends the dialog the way its OK button does.
    void OnOK() override;

private:
    void InsertTreeItems();
    void OnTvnSelchangedTreeSettings(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedButtonOk();
    void OnBnClickedButtonAbbrechen();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor);
    std::unique_ptr<CSettingsPage> CreatePageFor(HTREEITEM hItem);
    CString GetTitleFor(HTREEITEM hItem) const;
    void PlacePage();
    void DeletePage();

    CStatic m_txtCategory;
    CTreeCtrl m_treeSettings;
    CSettings* m_pAppSettings; // not owned
    CWnd* m_pParent;
    std::unique_ptr<CFont> m_pTitleFont; // null until OnInitDialog
    CFont m_fontTree;
    CBrush m_titleBrush;
    std::unique_ptr<CSettingsPage> m_pPage;
    HTREEITEM m_hItemFileAssocs = nullptr;
    HTREEITEM m_hItemFileAssocsVideo = nullptr;
    HTREEITEM m_hItemFileAssocsAudio = nullptr;
    HTREEITEM m_hItemFileAssocsPlaylist = nullptr;
    HTREEITEM m_hItemLanguage = nullptr;
    HTREEITEM m_hItemGeneral = nullptr;
    HTREEITEM m_hItemPlayback = nullptr;
    HTREEITEM m_hItemDvd = nullptr;
    HTREEITEM m_hItemVideo = nullptr;
    HTREEITEM m_hItemStreaming = nullptr;
    HTREEITEM m_hItemDreambox = nullptr;
    HTREEITEM m_hItemVdr = nullptr;
    CLanguageTables* m_pLanguage; // not owned
    HICON m_hShieldIcon;          // owned
    CXPButton m_btnOk;
};

// The settings dialog and the language chooser for the application object.
CSettingsUi GetSettingsDialogs();
