#pragma once

#include <windows.h>
#include <commctrl.h>

#include "core/LanguageTables.h"
#include "platform/framework/ComboBox.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/ListCtrl.h"
#include "platform/framework/String.h"
#include "player/controls/XPButton.h"
#include "settings/DisplayModes.h"
#include "platform/framework/FolderBrowser.h"
#include "settings/SettingsPage.h"

// Single instance, power management, tool-bar position, priority, screenshot
// folder and type, window size and position.
class CSettingsGeneral : public CSettingsPage
{
    DECLARE_MESSAGE_TABLE()

public:
    CSettingsGeneral(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent);
    ~CSettingsGeneral() override;

    FolderBrowser m_pfnBrowseForFolder = BrowseForFolder;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnSettingChanged();
    void OnBnClickedGeneralSelectdir();

    // General page: data model (SettingsGeneral.cpp)
    CComboBox m_cmbToolBarPos;
    CXPButton m_btnSelectDir;
    CComboBox m_cmbProcessPriority;
    int m_bSingleInstance = 0;
    int m_bDeactivatePower = 0;
    CString m_strScreenshotDir;
    CComboBox m_cmbScreenshotFileType;
    int m_bKeepWindowSize = 0;
    int m_bKeepWindowPos = 0;
    int m_bCenterWindow = 0;
    HICON m_hFolderIcon; // owned
};

// Full-screen display device and resolution, and the video renderer.
class CSettingsVideo : public CSettingsPage
{
    DECLARE_MESSAGE_TABLE()

public:
    CSettingsVideo(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent);

    IDisplaySystem* m_pDisplay = &GetSystemDisplaySystem();

    // Rebuilds the resolution list for a device number, -1 for the main
    // window's monitor.
    void FillDisplaySettings(int nDevice);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnCbnSelchangeMonitor();
    void OnCbnSelchangeDisplaysettings();
    void OnCbnSelchangeVideoRenderer();
    // The entry the text begins, searched from the second entry on, else the first.
    static void SelectMatchingEntry(CComboBox& combo, const CString& strText);
    // "Current" for the first entry or none, else the entry's text.
    static CString GetChoice(const CComboBox& combo);

    // Video page: data model (SettingsVideo.cpp)
    CComboBox m_cmbMonitor;
    CComboBox m_cmbDisplaySettings;
    CComboBox m_cmbVideoRenderer;
};

// Every built-in language and every language file beside the program; also
// the modal chooser at start-up.
class CSettingsLanguage : public CSettingsPage
{
    DECLARE_MESSAGE_TABLE()

public:
    // pParent null in the chooser; pSettings the working copy as a page,
    // the application settings in the chooser.
    CSettingsLanguage(CWnd* pParent, CLanguageTables* pLanguage, CSettings* pSettings);
    ~CSettingsLanguage() override;

    INT_PTR DoModal() override;
    void OnOK() override;
    void OnCancel() override;

    bool IsModal() const { return m_bModal; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void AddLanguageResource(int nResourceId);
    void AddLanguageFile(const CString& strFileName);
    void InsertRow(CLanguageListItem* pItem, int nImage, const CLanguageTables& tables, bool bSelect);
    static BOOL CALLBACK EnumLanguageResourcesProc(HMODULE hModule, LPCWSTR pszType, LPWSTR pszName, LONG_PTR lParam);
    void SetUpAsChooser();
    void SetUpAsPage();
    CLanguageListItem* GetSelectedItem() const;
    void StoreChoice(const CLanguageListItem& item);
    void OnNMClickLanguagelist(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNMDblclkLanguagelist(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedButtonOk();

    // Language page: data model (SettingsLanguage.cpp)
    CListCtrl m_listLanguages;
    CWnd* m_pParent;
    bool m_bModal = false;
    CLanguageListItem* m_pItems = nullptr; // owned, newest first
    CImageList m_imageList;
};

// The extensions of one category (video, audio or playlist) with their
// association ticks.
class CSettingsFileAssocs : public CSettingsPage
{
    DECLARE_MESSAGE_TABLE()

public:
    CSettingsFileAssocs(CLanguageTables* pLanguage, CSettings* pSettings, int nCategoryMask, CWnd* pParent);
    ~CSettingsFileAssocs() override;

    int GetCategoryMask() const { return m_nCategoryMask; }
    void FillList(int nMask);
    void SetCategoryAssociated(bool bAssociate);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnLvnItemchangedListFileassocs(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedButtonAdd();
    void OnBnClickedButtonDelete();
    void OnBnClickedButtonAssociateCategory();
    void OnBnClickedButtonUnassociateCategory();
    void OnBnClickedButtonStandardSettings();
    void OnTtnNeedText(NMHDR* pNMHDR, LRESULT* pResult);
    void AddToolTip(int nId);
    void RemoveAllRows();

    // File-type page: data model (SettingsFileAssocs.cpp)
    CXPButton m_btnUnassociateCategory;
    CXPButton m_btnAssociateCategory;
    CXPButton m_btnDelete;
    CXPButton m_btnAdd;
    CListCtrl m_listFileAssocs;
    CString m_strNewFileAssoc;
    int m_nCategoryMask;
    HICON m_hIconDelete; // shared icons: not destroyed
    HICON m_hIconAdd;
    HICON m_hIconAssociateAll;
    HICON m_hIconUnassociateAll;
    // Set while rows are put in or taken out, when the list's notices say
    // nothing about the user's ticks.
    bool m_bFilling = false;
    HWND m_hToolTip = nullptr; // destroyed with the page
    CString m_strToolTipText;  // the tip on show: the tool tip reads it after asking
};

// Start behaviour, playback delay and jumping range.
class CSettingsPlayback : public CSettingsPage
{
    DECLARE_MESSAGE_TABLE()

public:
    CSettingsPlayback(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent);

    // The leading whole number of a text (blanks, sign, digits); 0 without
    // digits, saturated at the int range.
    static int ParseLeadingNumber(const CString& strText);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnSettingChanged();

    // Playback page: data model (SettingsPlayback.cpp)
    int m_bAutoStart = 0;
    int m_bJumpToLastPos = 0;
    CString m_strPlaybackDelay;
    int m_bFullscreen = 0;
    CString m_strJumpingRange;
};

// Subtitles on by default for DVDs.
class CSettingsDVD : public CSettingsPage
{
    DECLARE_MESSAGE_TABLE()

public:
    CSettingsDVD(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnBnClickedDvdEnableSubtitlesByDefault();

    int m_bEnableSubtitles = 0;
};
