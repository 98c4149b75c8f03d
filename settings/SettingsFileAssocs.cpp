#include "settings/SettingsPages.h"

#include "core/FileAssocs.h"
#include "core/Settings.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/WinApp.h"
#include "resources/resource.h"

namespace
{

const int kExtensionColumnWidth = 110;

// The buttons with a tip, and the language key of each tip.
const struct
{
    int nId;
    const wchar_t* pszCodeKey;
} kToolTips[] = {
    {IDC_BUTTON_ADD, L"ADD"},
    {IDC_BUTTON_DELETE, L"DELETE"},
    {IDC_BUTTON_ASSOCIATE_CATEGORY, L"ASSOCALLEXT"},
    {IDC_BUTTON_UNASSOCIATE_CATEGORY, L"UNASSOCALLEXT"},
};

HICON LoadSharedIcon(UINT nId)
{
    return static_cast<HICON>(
        ::LoadImageW(GetResourceInstance(), MAKEINTRESOURCEW(nId), IMAGE_ICON, 16, 16, LR_SHARED));
}

CFileAssocs* GetRowEntry(const CListCtrl& list, int nRow)
{
    return reinterpret_cast<CFileAssocs*>(list.GetItemData(nRow));
}

} // namespace

BEGIN_MESSAGE_TABLE(CSettingsFileAssocs, CSettingsPage)
    MSG_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_FILEASSOCS, &CSettingsFileAssocs::OnLvnItemchangedListFileassocs)
    MSG_BN_CLICKED(IDC_BUTTON_ADD, &CSettingsFileAssocs::OnBnClickedButtonAdd)
    MSG_BN_CLICKED(IDC_BUTTON_DELETE, &CSettingsFileAssocs::OnBnClickedButtonDelete)
    MSG_BN_CLICKED(IDC_BUTTON_ASSOCIATE_CATEGORY, &CSettingsFileAssocs::OnBnClickedButtonAssociateCategory)
    MSG_BN_CLICKED(IDC_BUTTON_UNASSOCIATE_CATEGORY, &CSettingsFileAssocs::OnBnClickedButtonUnassociateCategory)
    MSG_BN_CLICKED(IDC_BUTTON_STANDARD_SETTINGS, &CSettingsFileAssocs::OnBnClickedButtonStandardSettings)
    // A tool of a control is named by the control's window handle.
    MSG_NOTIFY_RANGE(TTN_NEEDTEXTW, 0, UINT_MAX, &CSettingsFileAssocs::OnTtnNeedText)
END_MESSAGE_TABLE()

CSettingsFileAssocs::CSettingsFileAssocs(CLanguageTables* pLanguage, CSettings* pSettings, int nCategoryMask,
                                         CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_FILEASSOCS, pLanguage, pSettings, pParent),
      m_nCategoryMask(nCategoryMask),
      m_hIconDelete(LoadSharedIcon(IDR_DELETE)),
      m_hIconAdd(LoadSharedIcon(IDR_ADD)),
      m_hIconAssociateAll(LoadSharedIcon(IDR_SELECT_ALL)),
      m_hIconUnassociateAll(LoadSharedIcon(IDR_DESELECT_ALL))
{
}

// The window, with its rows and tool tips, goes while the members that wrap
// them and the text a tip may be showing still stand.
CSettingsFileAssocs::~CSettingsFileAssocs()
{
    if (m_hWnd)
        DestroyWindow();
}

void CSettingsFileAssocs::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_BUTTON_UNASSOCIATE_CATEGORY, m_btnUnassociateCategory);
    DDX_Control(pDX, IDC_BUTTON_ASSOCIATE_CATEGORY, m_btnAssociateCategory);
    DDX_Control(pDX, IDC_BUTTON_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_BUTTON_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_LIST_FILEASSOCS, m_listFileAssocs);
    DDX_Text(pDX, IDC_EDIT_NEWFILEASSOC, m_strNewFileAssoc);
}

BOOL CSettingsFileAssocs::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    m_listFileAssocs.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    m_listFileAssocs.InsertColumn(0, m_pLanguage ? m_pLanguage->Code(L"Extension") : CString(), LVCFMT_LEFT,
                                  kExtensionColumnWidth);

    FillList(m_nCategoryMask);

    m_btnAdd.SetIcon(m_hIconAdd);
    m_btnDelete.SetIcon(m_hIconDelete);
    m_btnAssociateCategory.SetIcon(m_hIconAssociateAll);
    m_btnUnassociateCategory.SetIcon(m_hIconUnassociateAll);

    m_hToolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, GetResourceInstance(), nullptr);
    for (const auto& tip : kToolTips)
        AddToolTip(tip.nId);

    TranslatePage(L"IDD_SETTINGS_FILEASSOCS");
    LeavePlacingToDialog();
    return TRUE;
}

// The tip asks the page for its text each time it shows (OnTtnNeedText).
void CSettingsFileAssocs::AddToolTip(int nId)
{
    if (!m_hToolTip)
        return;
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(m_hWnd, nId));
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A button's tip is its text in the language; any other tool, or a button
// the language has no text for, is left without one. The text is handed over
// whole rather than cut to the request's own 80 characters: an external
// language may have longer tips.
void CSettingsFileAssocs::OnTtnNeedText(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* pRequest = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    if (!m_pLanguage)
        return;
    const HWND hTool = reinterpret_cast<HWND>(pRequest->hdr.idFrom);
    for (const auto& tip : kToolTips)
    {
        if (hTool != ::GetDlgItem(m_hWnd, tip.nId))
            continue;
        m_strToolTipText = m_pLanguage->Code(tip.pszCodeKey);
        if (!m_strToolTipText.IsEmpty())
            pRequest->lpszText = const_cast<wchar_t*>(m_strToolTipText.GetString());
        return;
    }
}

// Rows go before the entries they show are freed or replaced: the list
// reports a removed row with its entry still in hand.
void CSettingsFileAssocs::RemoveAllRows()
{
    m_bFilling = true;
    m_listFileAssocs.DeleteAllItems();
    m_bFilling = false;
}

void CSettingsFileAssocs::FillList(int nMask)
{
    RemoveAllRows();
    m_bFilling = true;
    for (CFileAssocs* pEntry = m_pSettings->m_pFileAssocs; pEntry; pEntry = pEntry->m_pNext)
    {
        if ((pEntry->m_nFlags & nMask) == 0)
            continue;
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = m_listFileAssocs.GetItemCount();
        item.pszText = const_cast<wchar_t*>(pEntry->m_strExtension.GetString());
        item.lParam = reinterpret_cast<LPARAM>(pEntry);
        // The list sorts: the row's place is the index the insert returns.
        const int nRow = m_listFileAssocs.InsertItem(item);
        if (nRow >= 0 && (pEntry->m_nFlags & FILEASSOC_ASSOCIATED))
            m_listFileAssocs.SetCheck(nRow, TRUE);
    }
    m_bFilling = false;
}

void CSettingsFileAssocs::OnLvnItemchangedListFileassocs(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bFilling)
        return;
    const NMLISTVIEW* pNotice = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (pNotice->iItem < 0 || pNotice->iItem >= m_listFileAssocs.GetItemCount())
        return;
    CFileAssocs* pEntry = GetRowEntry(m_listFileAssocs, pNotice->iItem);
    if (!pEntry)
        return;
    const bool bTicked = m_listFileAssocs.GetCheck(pNotice->iItem) != FALSE;
    const bool bAssociated = (pEntry->m_nFlags & FILEASSOC_ASSOCIATED) != 0;
    if (bTicked == bAssociated)
        return;
    if (bTicked)
        pEntry->m_nFlags |= FILEASSOC_ASSOCIATED;
    else
        pEntry->m_nFlags &= ~FILEASSOC_ASSOCIATED;
    m_pSettings->m_bFileAssocsChanged = 1;
}

void CSettingsFileAssocs::OnBnClickedButtonAdd()
{
    UpdateData(TRUE);
    CString strWithoutBlanks = m_strNewFileAssoc;
    strWithoutBlanks.Remove(L' ');
    if (strWithoutBlanks.IsEmpty())
        return;
    // Added as typed, blanks and dots included; only a name that would point
    // at another registry key (a backslash, a control character) is refused
    // and stays in the edit for correcting.
    if (!m_pSettings->AddFileAssociation(m_strNewFileAssoc, m_nCategoryMask | FILEASSOC_ASSOCIATED))
    {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    m_pSettings->m_bFileAssocsChanged = 1;
    FillList(m_nCategoryMask);
    m_strNewFileAssoc.Empty();
    UpdateData(FALSE);
}

void CSettingsFileAssocs::OnBnClickedButtonDelete()
{
    for (int nRow = m_listFileAssocs.GetNextItem(-1, LVNI_SELECTED); nRow >= 0;
         nRow = m_listFileAssocs.GetNextItem(-1, LVNI_SELECTED))
    {
        CFileAssocs* pEntry = GetRowEntry(m_listFileAssocs, nRow);
        // The row goes first, while its entry is still alive.
        m_bFilling = true;
        m_listFileAssocs.DeleteItem(nRow);
        m_bFilling = false;
        if (pEntry)
            m_pSettings->RemoveFileAssociationFromCategory(pEntry, m_nCategoryMask);
        m_pSettings->m_bFileAssocsChanged = 1;
    }
}

void CSettingsFileAssocs::SetCategoryAssociated(bool bAssociate)
{
    m_pSettings->SetCategoryAssociated(m_nCategoryMask, bAssociate);
    m_pSettings->m_bFileAssocsChanged = 1;
    FillList(m_nCategoryMask);
}

void CSettingsFileAssocs::OnBnClickedButtonAssociateCategory()
{
    SetCategoryAssociated(true);
}

void CSettingsFileAssocs::OnBnClickedButtonUnassociateCategory()
{
    SetCategoryAssociated(false);
}

// All three categories go back to the default list.
void CSettingsFileAssocs::OnBnClickedButtonStandardSettings()
{
    RemoveAllRows();
    m_pSettings->ResetFileAssociationsToDefault();
    m_pSettings->m_bFileAssocsChanged = 1;
    FillList(m_nCategoryMask);
}

// Enter anywhere in the page adds the edit's text; the page's empty OK then
// keeps the dialog open.
BOOL CSettingsFileAssocs::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        OnBnClickedButtonAdd();
    return CSettingsPage::PreTranslateMessage(pMsg);
}
