/*
 * Implements the playlist window and its list control. CFileDropListCtrl is a virtual list: it
 * answers row text, icon and search requests from the shared CPlaylist, copies selection changes
 * into the entries' marks, and passes activations and dropped files to its parent window through
 * WM_PLAYER_NOTIFY. CPlaylistDlg sets out the buttons and the move spin, keeps its window
 * rectangle in the settings, and tells the main window after each change. The playlist's
 * m_pListCtrl points at this list from OnInitDialog until WM_DESTROY or the destructor, so the
 * playlist only redraws a live control.
 */
#include "player/PlaylistDlg.h"

#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "core/Settings.h"
#include "core/Translation.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/WinApp.h"
#include "player/Displays.h"
#include "player/DroppedNames.h"
#include "player/FECFileDialog.h"
#include "player/FileFilters.h"
#include "player/LumetraApp.h"
#include "player/Playlist.h"
#include "player/PlaylistFiles.h"
#include "player/WindowLayout.h"
#include "resources/resource.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <list>
#include <vector>

namespace
{

// Flags for the Add dialog: several existing files can be picked at once.
const DWORD kMultiSelectFlags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
const int kInitialColumnWidth = 200;
const int kImageSize = 16;

int WidthOf(const RECT& rc)
{
    return rc.right - rc.left;
}

int HeightOf(const RECT& rc)
{
    return rc.bottom - rc.top;
}

// The saved rectangle grown to the template's size where it is smaller; in
// 64 bits, as the saved values come from the registry and may be huge.
RECT AtLeastAsLarge(const RECT& rcSaved, const RECT& rcInitial)
{
    // Example: saved {100,100,150,150} with a 300×200 template gives widths max(50,300) and
    // heights max(50,200), so the result is {100,100,400,300}; right and bottom are capped at
    // LONG_MAX.
    const LONGLONG nWidth = std::max(LONGLONG{rcSaved.right} - rcSaved.left, LONGLONG{WidthOf(rcInitial)});
    const LONGLONG nHeight = std::max(LONGLONG{rcSaved.bottom} - rcSaved.top, LONGLONG{HeightOf(rcInitial)});
    return {rcSaved.left, rcSaved.top, static_cast<LONG>(std::min<LONGLONG>(rcSaved.left + nWidth, LONG_MAX)),
            static_cast<LONG>(std::min<LONGLONG>(rcSaved.top + nHeight, LONG_MAX))};
}

RECT ChildRect(HWND hChild)
{
    RECT rc = {};
    ::GetWindowRect(hChild, &rc);
    return rc;
}

void MoveChild(HWND hChild, int x, int y, int nWidth, int nHeight)
{
    ::SetWindowPos(hChild, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveChildTo(HWND hChild, int x, int y)
{
    ::SetWindowPos(hChild, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool HasEntries(const CPlaylist& playlist)
{
    return playlist.GetCount() != 0;
}

} // namespace

// Returns false without any message when there is no file name. On failure it shows the translated
// text, or an English fallback when that text is missing, followed by the file name.
bool SavePlaylistOrTell(CPlaylist& playlist, const CLanguageTables* pLanguage, HWND hOwner)
{
    if (playlist.GetFileName().IsEmpty())
        return false;
    if (SavePlaylist(playlist))
        return true;
    CString strText = pLanguage ? pLanguage->Code(L"PLAYLIST_NOT_SAVED") : CString();
    if (strText.IsEmpty())
        strText = L"The playlist could not be saved.";
    ::MessageBoxW(hOwner, strText + L"\n\n" + playlist.GetFileName(), CAllgemein::GetAppName(), MB_OK | MB_ICONERROR);
    return false;
}

// Playlist window list

BEGIN_MESSAGE_TABLE(CFileDropListCtrl, CListCtrl)
    MSG_MESSAGE(WM_DROPFILES, &CFileDropListCtrl::OnDropFiles)
END_MESSAGE_TABLE()

BOOL CFileDropListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only WM_NOTIFY is handled here; every other reflected message goes to the base class.
    if (message != WM_NOTIFY)
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // Returning TRUE marks the notice as handled; for LVN_ODFINDITEMW the result is the row found,
    // or -1.
    switch (pHeader->code)
    {
    case LVN_GETDISPINFOW:
        OnLvnGetDispInfo(reinterpret_cast<NMLVDISPINFOW*>(lParam));
        *pResult = 0;
        return TRUE;
    case LVN_ODSTATECHANGED:
        OnLvnOdStateChanged(reinterpret_cast<const NMLVODSTATECHANGE*>(lParam));
        *pResult = 0;
        return TRUE;
    case LVN_ODFINDITEMW:
        *pResult = OnLvnOdFindItem(reinterpret_cast<const NMLVFINDITEMW*>(lParam));
        return TRUE;
    case LVN_ITEMCHANGED:
        OnLvnItemchanged(reinterpret_cast<const NMLISTVIEW*>(lParam));
        *pResult = 0;
        return TRUE;
    case LVN_ITEMACTIVATE:
        OnLvnItemActivate(reinterpret_cast<const NMITEMACTIVATE*>(lParam));
        *pResult = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

int CFileDropListCtrl::IdOfItem(int nItem) const
{
    // Row n is playlist position n + 1; -1 when there is no entry at that row.
    const CPlaylistEntry* pEntry = m_pPlaylist->GetEntry(nItem + 1);
    return pEntry ? pEntry->m_nId : -1;
}

void CFileDropListCtrl::OnLvnGetDispInfo(NMLVDISPINFOW* pInfo) const
{
    LVITEMW& item = pInfo->item;
    // A negative row gives no entry and empty text.
    const CPlaylistEntry* pEntry = item.iItem >= 0 ? m_pPlaylist->GetEntry(item.iItem + 1) : nullptr;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
        ::lstrcpynW(item.pszText, pEntry ? pEntry->m_strPath.GetString() : L"", item.cchTextMax);
    // I_IMAGECALLBACK (-1) would ask again.
    if (item.mask & LVIF_IMAGE)
        item.iImage = pEntry && pEntry->m_nId == m_pPlaylist->GetCurrentId() ? 0 : I_IMAGENONE;
    if (item.mask & LVIF_PARAM)
        item.lParam = pEntry ? pEntry->m_nId : -1;
}

// A range of rows changed together (a shift-click, for one).
void CFileDropListCtrl::OnLvnOdStateChanged(const NMLVODSTATECHANGE* pNotice)
{
    // The XOR keeps only a change of the selected bit; notices raised during a refill are the
    // playlist's own changes and are ignored.
    if (m_pPlaylist->IsFillingListView() || !((pNotice->uOldState ^ pNotice->uNewState) & LVIS_SELECTED))
        return;
    const bool bSelected = (pNotice->uNewState & LVIS_SELECTED) != 0;
    // The range is clamped to the rows that have entries, so no position past the list is marked.
    const int nLast = std::min(pNotice->iTo, m_pPlaylist->GetCount() - 1);
    for (int nItem = std::max(pNotice->iFrom, 0); nItem <= nLast; ++nItem)
        m_pPlaylist->SetSelectedAt(nItem + 1, bSelected);
}

// Typing in the list finds the next row whose path starts with the text.
int CFileDropListCtrl::OnLvnOdFindItem(const NMLVFINDITEMW* pFind) const
{
    const LVFINDINFOW& find = pFind->lvfi;
    if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz)
        return -1;
    const int nLength = ::lstrlenW(find.psz);
    const int nCount = m_pPlaylist->GetCount();
    for (int n = 0; n < nCount; ++n)
    {
        // With 5 rows and a search starting at row 3, n = 3 gives 6, which wraps to row 1 only
        // when LVFI_WRAP is set.
        int nItem = pFind->iStart + n;
        if (nItem >= nCount)
        {
            if (!(find.flags & LVFI_WRAP))
                break;
            nItem -= nCount;
        }
        const CPlaylistEntry* pEntry = m_pPlaylist->GetEntry(nItem + 1);
        if (!pEntry)
            break;
        const CString& strPath = pEntry->m_strPath;
        // A partial search compares only the first nLength characters of the path, ignoring case.
        const bool bMatches = (find.flags & LVFI_PARTIAL) ? strPath.Left(nLength).CompareNoCase(find.psz) == 0
                                                          : strPath.CompareNoCase(find.psz) == 0;
        if (bMatches)
            return nItem;
    }
    return -1;
}

void CFileDropListCtrl::OnLvnItemchanged(const NMLISTVIEW* pNotice)
{
    if (!(pNotice->uChanged & LVIF_STATE) || m_pPlaylist->IsFillingListView())
        return;
    const bool bWasSelected = (pNotice->uOldState & LVIS_SELECTED) != 0;
    const bool bSelected = (pNotice->uNewState & LVIS_SELECTED) != 0;
    if (bWasSelected == bSelected)
        return;
    // Item -1 stands for every item, as position 0 does for the playlist.
    m_pPlaylist->SetSelectedAt(pNotice->iItem < 0 ? 0 : pNotice->iItem + 1, bSelected);
}

void CFileDropListCtrl::OnLvnItemActivate(const NMITEMACTIVATE* pNotice)
{
    // A negative row, or a row with no entry, starts nothing.
    const int nId = pNotice->iItem >= 0 ? IdOfItem(pNotice->iItem) : -1;
    if (nId < 0)
        return;
    m_pPlaylist->SetCurrentId(nId);
    ::SendMessageW(::GetParent(m_hWnd), WM_PLAYER_NOTIFY, kNoticePlayCurrent, 0);
}

// Folders and list files are appended as they are, not opened.
LRESULT CFileDropListCtrl::OnDropFiles(WPARAM wParam, LPARAM)
{
    const HDROP hDrop = reinterpret_cast<HDROP>(wParam);
    const bool bWasEmpty = !HasEntries(*m_pPlaylist);
    // Because AddEntry skips empty paths, the count reaching nFirstNew is the test for at least
    // one entry added.
    const int nFirstNew = m_pPlaylist->GetCount() + 1;
    m_pPlaylist->AddList(GetDroppedNames(hDrop));
    // The shell's memory for the drop is ours to release.
    ::DragFinish(hDrop);

    const HWND hParent = ::GetParent(m_hWnd);
    ::PostMessageW(hParent, WM_PLAYER_NOTIFY, kNoticePlaylistChanged, 0);
    if (bWasEmpty && m_pPlaylist->GetCount() >= nFirstNew)
    {
        // The first dropped file plays, not whatever the old current id names.
        m_pPlaylist->m_nCurrentId = m_pPlaylist->m_pHead->m_nId;
        ::PostMessageW(hParent, WM_PLAYER_NOTIFY, kNoticePlayCurrent, 0);
    }
    return 0;
}

// Playlist window

BEGIN_MESSAGE_TABLE(CPlaylistDlg, CDialog)
    MSG_BN_CLICKED(IDC_ADD, &CPlaylistDlg::OnBnClickedAdd)
    MSG_BN_CLICKED(IDC_DELETE, &CPlaylistDlg::OnBnClickedDelete)
    MSG_BN_CLICKED(IDC_DELETEALL, &CPlaylistDlg::OnBnClickedDeleteall)
    MSG_BN_CLICKED(IDC_BUTTON_OPEN, &CPlaylistDlg::OnBnClickedButtonOpen)
    MSG_BN_CLICKED(IDC_BUTTON_SPEICHERN, &CPlaylistDlg::OnBnClickedButtonSpeichern)
    MSG_BN_CLICKED(IDC_BUTTON_SPEICHERNUNTER, &CPlaylistDlg::OnBnClickedButtonSpeichernunter)
    MSG_NOTIFY(UDN_DELTAPOS, IDC_SPIN_PLAYLIST, &CPlaylistDlg::OnDeltaposSpinPlaylist)
END_MESSAGE_TABLE()

CPlaylistDlg::CPlaylistDlg(CPlaylist* pPlaylist, CSettings* pSettings, CWnd* pParent)
    : CDialog(IDD_PLAYLIST_DIALOG, pParent),
      m_ctrlList(pPlaylist),
      m_pPlaylist(pPlaylist),
      m_pSettings(pSettings)
{
}

CPlaylistDlg::~CPlaylistDlg()
{
    // The pointer is cleared only if it still names this list, so a list set by another window is
    // kept.
    if (m_pPlaylist->m_pListCtrl == &m_ctrlList)
        m_pPlaylist->m_pListCtrl = nullptr;
}

BOOL CPlaylistDlg::Create(CLanguageTables* pLanguage, CWnd* pParent)
{
    m_pLanguage = pLanguage;
    // With no parent, m_hMainWnd stays null and NotifyMainWindow sends nothing.
    m_hMainWnd = pParent ? pParent->m_hWnd : nullptr;
    return CDialog::Create(IDD_PLAYLIST_DIALOG, pParent);
}

void CPlaylistDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_SPIN_PLAYLIST, m_ctrlSpin);
    DDX_Control(pDX, IDC_PLAYLIST, m_ctrlList);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_DELETEALL, m_btnDeleteAll);
    DDX_Control(pDX, IDC_BUTTON_OPEN, m_btnOpen);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_BUTTON_SPEICHERN, m_btnSpeichern);
    DDX_Control(pDX, IDC_BUTTON_SPEICHERNUNTER, m_btnSpeichernUnter);
}

BOOL CPlaylistDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Until here RepositionControls does nothing, so a size message during creation does not move
    // the child controls.
    m_bInitialized = true;
    // Set before RefreshPlaylist below, so the first refill fills this list.
    m_pPlaylist->m_pListCtrl = &m_ctrlList;

    m_ctrlList.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const CString strHeading = m_pLanguage ? m_pLanguage->Code(L"DATEI") : CString();
    m_ctrlList.InsertColumn(0, strHeading, LVCFMT_LEFT, kInitialColumnWidth);

    m_ImageList.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 0, 0);
    // The icon is destroyed once added, because the image list keeps its own copy.
    const HICON hPlay = static_cast<HICON>(
        ::LoadImageW(GetResourceInstance(), MAKEINTRESOURCEW(IDR_PLAY), IMAGE_ICON, kImageSize, kImageSize, 0));
    if (hPlay)
    {
        m_ImageList.Add(hPlay);
        ::DestroyIcon(hPlay);
    }
    m_ctrlList.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_ImageList.GetSafeHandle()));

    RefreshPlaylist();
    if (m_pLanguage)
        TranslateDialog(m_hWnd, m_pLanguage, L"IDD_PLAYLIST_DIALOG");

    // The template's size becomes the smallest size the window may take in WM_SIZING.
    GetWindowRect(&m_rcInitial);
    RECT& rcSaved = m_pSettings->m_rcPlaylistWindow;
    // An all-zero rectangle counts as none saved, and the template's place is stored instead.
    if (rcSaved.left == 0 && rcSaved.top == 0 && rcSaved.right == 0 && rcSaved.bottom == 0)
        rcSaved = m_rcInitial;
    RECT rcPlaced = AtLeastAsLarge(rcSaved, m_rcInitial);
    // A place no display shows (a damaged or outdated value) is not used,
    // nor written back.
    if (!IsStoredWindowRectShowable(rcPlaced, GetDisplayRects()))
        rcSaved = rcPlaced = m_rcInitial;
    SetWindowPos(nullptr, rcPlaced.left, rcPlaced.top, rcPlaced.right - rcPlaced.left, rcPlaced.bottom - rcPlaced.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RepositionControls();
    return TRUE;
}

void CPlaylistDlg::RepositionControls()
{
    if (!m_bInitialized)
        return;
    RECT rcClient = {};
    GetClientRect(&rcClient);
    // The client origin is 0,0, so right and bottom are the width and height.
    const int cw = rcClient.right;
    const int ch = rcClient.bottom;
    const RECT rcSpin = ChildRect(m_ctrlSpin);
    const RECT rcAdd = ChildRect(m_btnAdd);
    const RECT rcDelete = ChildRect(m_btnDelete);
    const RECT rcOpen = ChildRect(m_btnOpen);
    const RECT rcSave = ChildRect(m_btnSpeichern);
    const int bh = HeightOf(rcDelete);

    // With a 500×400 client, a 20-wide spin and 25-high buttons: the list is 435×290 at 15,15, the
    // first button row is at y 320 and the second at 360, leaving a 15 px bottom margin.
    const int lw = cw - WidthOf(rcSpin) - 45;
    const int lh = ch - (2 * bh + 60);
    MoveChild(m_ctrlList, 15, 15, lw, lh);
    MoveChildTo(m_ctrlSpin, lw + 30, (lh - HeightOf(rcSpin)) / 2 + 15);

    const int yFirstRow = lh + 30;
    MoveChildTo(m_btnAdd, 15, yFirstRow);
    MoveChildTo(m_btnDelete, WidthOf(rcAdd) + 30, yFirstRow);
    MoveChildTo(m_btnDeleteAll, WidthOf(rcAdd) + WidthOf(rcDelete) + 45, yFirstRow);

    const int ySecondRow = lh + bh + 45;
    MoveChildTo(m_btnOpen, 15, ySecondRow);
    MoveChildTo(m_btnSpeichern, WidthOf(rcOpen) + 30, ySecondRow);
    MoveChildTo(m_btnSpeichernUnter, WidthOf(rcOpen) + WidthOf(rcSave) + 45, ySecondRow);

    // The single column takes the client width less 50.
    m_ctrlList.SendMessage(LVM_SETCOLUMNWIDTH, 0, cw - 50);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CPlaylistDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZING:
    {
        // The window cannot be dragged smaller than its template, and the rectangle it ends with
        // is stored for the next start.
        RECT* pRect = reinterpret_cast<RECT*>(lParam);
        if (WidthOf(*pRect) < WidthOf(m_rcInitial))
            pRect->right = pRect->left + WidthOf(m_rcInitial);
        if (HeightOf(*pRect) < HeightOf(m_rcInitial))
            pRect->bottom = pRect->top + HeightOf(m_rcInitial);
        m_pSettings->m_rcPlaylistWindow = *pRect;
        break;
    }
    case WM_MOVING:
        // Moving the window also stores its rectangle.
        m_pSettings->m_rcPlaylistWindow = *reinterpret_cast<RECT*>(lParam);
        break;
    case WM_SIZE:
        RepositionControls();
        break;
    case WM_PLAYER_NOTIFY:
        // From the list: a play request goes on to the main window, a change
        // refreshes here first.
        if (wParam == kNoticePlayCurrent)
        {
            NotifyMainWindow(kNoticePlayCurrent, false);
            return 0;
        }
        if (wParam == kNoticePlaylistChanged)
        {
            RefreshPlaylist();
            return 0;
        }
        break;
    case WM_DESTROY:
        // The playlist stops drawing into this list before the control is gone.
        if (m_pPlaylist->m_pListCtrl == &m_ctrlList)
            m_pPlaylist->m_pListCtrl = nullptr;
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPlaylistDlg::PreTranslateMessage(MSG* pMsg)
{
    // Each mouse move over the playlist window is reported to the main window as mouse activity,
    // synchronously.
    if (pMsg->message == WM_MOUSEMOVE)
        NotifyMainWindow(kNoticeMouseActivity, false);
    return CDialog::PreTranslateMessage(pMsg);
}

void CPlaylistDlg::NotifyMainWindow(PlaylistNotice notice, bool bPost) const
{
    if (!m_hMainWnd)
        return;
    // Posting returns at once; sending waits until the main window has handled the notice.
    if (bPost)
        ::PostMessageW(m_hMainWnd, WM_PLAYER_NOTIFY, notice, 0);
    else
        ::SendMessageW(m_hMainWnd, WM_PLAYER_NOTIFY, notice, 0);
}

void CPlaylistDlg::UpdateButtonStates()
{
    // Moving, deleting and Save As need entries; Save also needs a file name.
    const BOOL bHasEntries = HasEntries(*m_pPlaylist);
    m_ctrlSpin.EnableWindow(bHasEntries);
    m_btnDelete.EnableWindow(bHasEntries);
    m_btnDeleteAll.EnableWindow(bHasEntries);
    m_btnSpeichernUnter.EnableWindow(bHasEntries);
    // An empty playlist forgets its file.
    if (!bHasEntries)
        m_pPlaylist->SetFileName(L"");
    m_btnSpeichern.EnableWindow(!m_pPlaylist->GetFileName().IsEmpty());
}

void CPlaylistDlg::Refill()
{
    m_pPlaylist->RefreshListView();
    UpdateButtonStates();
    // Posted so the main window learns of the change after this handler returns.
    NotifyMainWindow(kNoticePlaylistChanged, true);
}

void CPlaylistDlg::RefreshPlaylist()
{
    Refill();
}

void CPlaylistDlg::OnBnClickedAdd()
{
    const bool bWasEmpty = !HasEntries(*m_pPlaylist);
    const int nFirstNew = m_pPlaylist->GetCount() + 1;
    CFECFileDialog dialog(FileFilters::ForAddMedia(m_pSettings->m_pFileAssocs, m_pLanguage), kMultiSelectFlags, this);
    if (dialog.DoModal() != IDOK)
        return;
    std::list<CString> paths;
    for (POSITION position = dialog.GetStartPosition(); position;)
        paths.push_back(dialog.GetNextPathName(position));
    // The picked paths are sorted before they are added, so they go in in a fixed order.
    CAllgemein::SortStringList(paths);
    m_pPlaylist->AddList(paths);
    // The first new entry plays, not whatever the old current id names.
    if (bWasEmpty && m_pPlaylist->GetCount() >= nFirstNew)
        m_pPlaylist->m_nCurrentId = m_pPlaylist->m_pHead->m_nId;
    Refill();
    // The play request is sent after Refill, so the main window sees the list already refreshed.
    if (bWasEmpty && m_pPlaylist->GetCount() >= nFirstNew)
        NotifyMainWindow(kNoticePlayCurrent, false);
}

void CPlaylistDlg::OnBnClickedDelete()
{
    int nItem = m_ctrlList.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0)
        return;
    // The rows are the entries by position: every id is taken before the
    // first removal moves the positions.
    std::vector<int> ids;
    for (; nItem >= 0; nItem = m_ctrlList.GetNextItem(nItem, LVNI_SELECTED))
    {
        const int nId = m_ctrlList.IdOfItem(nItem);
        if (nId >= 0)
            ids.push_back(nId);
    }
    // Removal by id does not depend on positions, so the shifts caused by earlier removals do not
    // matter.
    for (int nId : ids)
        m_pPlaylist->RemoveEntry(nId);
    Refill();
}

void CPlaylistDlg::OnBnClickedDeleteall()
{
    if (!HasEntries(*m_pPlaylist))
        return;
    // Clear also raises the playlist's generation, so pending next or previous steps no longer
    // apply.
    m_pPlaylist->Clear();
    Refill();
}

int CPlaylistDlg::OpenPlaylist()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       FileFilters::ForOpenPlaylist(m_pSettings->m_pFileAssocs, m_pLanguage), this);
    // Stays 0 when the dialog is cancelled; the list is refreshed in either case, and only a
    // result of 1 starts playback.
    int nResult = 0;
    if (dialog.DoModal() == IDOK)
    {
        // The wait cursor stays up while LoadPlaylist runs.
        CWaitCursor wait;
        nResult = LoadPlaylist(*m_pPlaylist, dialog.GetPathName());
    }
    Refill();
    if (nResult == 1)
        NotifyMainWindow(kNoticePlayCurrent, false);
    return nResult;
}

void CPlaylistDlg::OnBnClickedButtonOpen()
{
    OpenPlaylist();
}

void CPlaylistDlg::SaveUnderFileName()
{
    SavePlaylistOrTell(*m_pPlaylist, m_pLanguage, m_hWnd);
}

void CPlaylistDlg::OnBnClickedButtonSpeichern()
{
    SaveUnderFileName();
}

void CPlaylistDlg::SaveAs()
{
    // Suggests the name "playlist" with the default extension lmp, and asks before overwriting.
    CFileDialog dialog(FALSE, L"lmp", L"playlist", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       FileFilters::ForSavePlaylist(m_pLanguage), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The new name is kept even when the save fails, so a later Save retries the same file.
    m_pPlaylist->SetFileName(dialog.GetPathName());
    SaveUnderFileName();
}

void CPlaylistDlg::OnBnClickedButtonSpeichernunter()
{
    SaveAs();
}

void CPlaylistDlg::OnDeltaposSpinPlaylist(NMHDR* pNotice, LRESULT* pResult)
{
    const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pNotice);
    // Only the sign of the spin delta counts, giving one step per click; the list is refreshed
    // only when something moved.
    if (m_pPlaylist->MoveSelectedEntries(pUpDown->iDelta < 0 ? -1 : +1))
        Refill();
    *pResult = 0;
}
