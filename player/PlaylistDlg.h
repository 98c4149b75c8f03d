#pragma once

#include "platform/framework/Button.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/ListCtrl.h"

class CLanguageTables;
class CPlaylist;
class CSettings;

// Notices of the playlist window to the main window, as WM_PLAYER_NOTIFY
// with the code in wParam and 0 in lParam.
enum PlaylistNotice : WPARAM
{
    kNoticePlayCurrent = 10000,     // sent: open the current entry
    kNoticeMouseActivity = 10001,   // sent: the mouse moved over the window
    kNoticePlaylistChanged = 10002, // posted: refresh the playlist commands
};

// The playlist window's list: a virtual list (LVS_OWNERDATA) with one row
// per entry in position order, drawn from the playlist as it is shown.
// Mirrors the selection into the playlist, plays an activated item and
// appends dropped files.
class CFileDropListCtrl : public CListCtrl
{
    DECLARE_MESSAGE_TABLE()

public:
    explicit CFileDropListCtrl(CPlaylist* pPlaylist)
        : m_pPlaylist(pPlaylist)
    {
    }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The id of the entry the row shows; -1 when there is none.
    int IdOfItem(int nItem) const;

    CPlaylist* m_pPlaylist;

private:
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    void OnLvnGetDispInfo(NMLVDISPINFOW* pInfo) const;
    void OnLvnOdStateChanged(const NMLVODSTATECHANGE* pNotice);
    int OnLvnOdFindItem(const NMLVFINDITEMW* pFind) const;
    void OnLvnItemchanged(const NMLISTVIEW* pNotice);
    void OnLvnItemActivate(const NMITEMACTIVATE* pNotice);
};

// The modeless playlist editor, owned by the main window. Closing it only
// hides it; it lives as long as the main window.
class CPlaylistDlg : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    CPlaylistDlg(CPlaylist* pPlaylist, CSettings* pSettings, CWnd* pParent = nullptr);
    ~CPlaylistDlg() override;

    BOOL Create(CLanguageTables* pLanguage, CWnd* pParent);

    // The open dialog for a list file and its loading; the result of the
    // load, 0 when cancelled.
    int OpenPlaylist();
    void SaveAs();
    void UpdateButtonStates();
    void RefreshPlaylist();
    void RepositionControls();

    // Playlist window: PlaylistDlg.cpp
    CWnd m_ctrlSpin;
    CFileDropListCtrl m_ctrlList;
    CLanguageTables* m_pLanguage = nullptr;
    CPlaylist* m_pPlaylist;
    CButton m_btnDelete;
    CButton m_btnDeleteAll;
    CButton m_btnOpen;
    CButton m_btnAdd;
    RECT m_rcInitial = {}; // the template's size: the smallest the window gets
    bool m_bInitialized = false;
    CButton m_btnSpeichern;
    CImageList m_ImageList;
    CSettings* m_pSettings;
    CButton m_btnSpeichernUnter;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnBnClickedAdd();
    void OnBnClickedDelete();
    void OnBnClickedDeleteall();
    void OnBnClickedButtonOpen();
    void OnBnClickedButtonSpeichern();
    void OnBnClickedButtonSpeichernunter();
    void OnDeltaposSpinPlaylist(NMHDR* pNotice, LRESULT* pResult);
    void Refill();
    // Writes the list under its file name; tells the user when it could not.
    void SaveUnderFileName();
    void NotifyMainWindow(PlaylistNotice notice, bool bPost) const;
    HWND m_hMainWnd = nullptr;
};

// Writes the playlist under its file name; when that fails, says so in a
// message box owned by the given window. False when nothing was written.
bool SavePlaylistOrTell(CPlaylist& playlist, const CLanguageTables* pLanguage, HWND hOwner);
