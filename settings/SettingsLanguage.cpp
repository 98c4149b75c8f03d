/*
 * Lists every language the program can use, built-in "LNG" resources with integer ids and "*.lng"
 * files in the program's folder, and lets the user pick one, either as a settings page or as a
 * modal chooser. Each row's item data points at a CLanguageListItem in the owned m_pItems chain,
 * so rows and chain must stay in step. DoModal sets m_bModal before OnInitDialog runs. That flag
 * decides the column headings, the preselected row, the window shape and what clicks, OK and
 * Cancel do. As a page a click only stores the choice; the chooser also loads it and closes.
 */
#include "settings/SettingsPages.h"

#include <iterator>

#include "core/Allgemein.h"
#include "core/Settings.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/WinApp.h"
#include "resources/resource.h"

namespace
{

// Image list positions: the order of the two Add calls in OnInitDialog must match these.
const int kIconBuiltIn = 0;
const int kIconFile = 1;
// Pixels the chooser adds to the client height and to the OK button's top.
const int kChooserMargin = 10;
const wchar_t kChooserCaption[] = L"Lumetra Sprache/Language";

// One list column: its fixed chooser heading, the translation key for the page heading, its share
// of the window width, and the key read from each language's "File" section.
struct CColumn
{
    const wchar_t* pszChooserHeading;
    const wchar_t* pszCodeKey;
    double dWidthShare;
    const wchar_t* pszFileKey;
};

// Column 0 is each row's item text and the others are sub-items; the shares add up to 0.85 of the
// window width.
const CColumn kColumns[] = {
    {L"Sprache/Language", L"LANGUAGE", 0.25, L"Language"},
    {L"Version", L"VERSION", 0.15, L"Version"},
    {L"Autor/Creator", L"CREATOR", 0.45, L"Creator"},
};

HICON LoadSmallIcon(UINT nId)
{
    // Loaded at 16 by 16 to match the image list.
    return static_cast<HICON>(::LoadImageW(GetResourceInstance(), MAKEINTRESOURCEW(nId), IMAGE_ICON, 16, 16, 0));
}

} // namespace

BEGIN_MESSAGE_TABLE(CSettingsLanguage, CSettingsPage)
    MSG_NOTIFY(NM_CLICK, IDC_LANGUAGELIST, &CSettingsLanguage::OnNMClickLanguagelist)
    MSG_NOTIFY(NM_DBLCLK, IDC_LANGUAGELIST, &CSettingsLanguage::OnNMDblclkLanguagelist)
    MSG_BN_CLICKED(IDC_BUTTON_OK, &CSettingsLanguage::OnBnClickedButtonOk)
END_MESSAGE_TABLE()

CSettingsLanguage::CSettingsLanguage(CWnd* pParent, CLanguageTables* pLanguage, CSettings* pSettings)
    : CSettingsPage(IDD_SETTINGS_LANGUAGE, pLanguage, pSettings, pParent),
      m_pParent(pParent)
{
}

CSettingsLanguage::~CSettingsLanguage()
{
    // The rows point at the items: the window goes first.
    if (m_hWnd)
        DestroyWindow();
    // Frees the chain from the newest item to the oldest.
    while (m_pItems)
    {
        CLanguageListItem* pNext = m_pItems->m_pNext;
        delete m_pItems;
        m_pItems = pNext;
    }
}

INT_PTR CSettingsLanguage::DoModal()
{
    // Set before the base DoModal, since OnInitDialog runs inside it and branches on the flag.
    m_bModal = true;
    return CSettingsPage::DoModal();
}

void CSettingsLanguage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LANGUAGELIST, m_listLanguages);
}

BOOL CSettingsLanguage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    m_listLanguages.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    RECT rcWindow = {};
    GetWindowRect(&rcWindow);
    const int nWidth = rcWindow.right - rcWindow.left;
    // Example: a window 400 pixels wide gives columns of 100, 60 and 180 pixels.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    {
        // The chooser shows the fixed headings whatever language is loaded; the page translates
        // them, or leaves them empty without language tables.
        const CString strHeading = m_bModal      ? CString(kColumns[i].pszChooserHeading)
                                   : m_pLanguage ? m_pLanguage->Code(kColumns[i].pszCodeKey)
                                                 : CString();
        m_listLanguages.InsertColumn(i, strHeading, LVCFMT_LEFT, static_cast<int>(nWidth * kColumns[i].dWidthShare));
    }

    m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
    HICON hBuiltIn = LoadSmallIcon(IDR_MAINFRAME);
    HICON hFile = LoadSmallIcon(IDR_TEXTFILE);
    m_imageList.Add(hBuiltIn);
    m_imageList.Add(hFile);
    ::DestroyIcon(hBuiltIn);
    ::DestroyIcon(hFile);
    m_listLanguages.SetImageList(m_imageList.GetSafeHandle(), LVSIL_SMALL);

    ::EnumResourceNamesW(GetResourceInstance(), L"LNG", &CSettingsLanguage::EnumLanguageResourcesProc,
                         reinterpret_cast<LONG_PTR>(this));

    WIN32_FIND_DATAW found = {};
    // Only files directly in the program's folder are found, and the bare file name goes to
    // AddLanguageFile.
    const CString strPattern = CAllgemein::GetFolder(CAllgemein::GetModulePath()) + L"*.lng";
    HANDLE hFind = ::FindFirstFileW(strPattern, &found);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            // Directories whose names end in ".lng" are skipped.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                AddLanguageFile(found.cFileName);
        } while (::FindNextFileW(hFind, &found));
        ::FindClose(hFind);
    }

    if (m_bModal)
        SetUpAsChooser();
    else
        SetUpAsPage();
    return TRUE;
}

BOOL CALLBACK CSettingsLanguage::EnumLanguageResourcesProc(HMODULE, LPCWSTR, LPWSTR pszName, LONG_PTR lParam)
{
    // Named resources are skipped because the list item keeps only an integer id; returning TRUE
    // continues the enumeration.
    if (IS_INTRESOURCE(pszName))
        reinterpret_cast<CSettingsLanguage*>(lParam)->AddLanguageResource(
            static_cast<int>(reinterpret_cast<ULONG_PTR>(pszName)));
    return TRUE;
}

void CSettingsLanguage::AddLanguageResource(int nResourceId)
{
    CLanguageTables tables;
    tables.LoadResource(nResourceId);
    // A built-in item has an empty file name, which StoreChoice then writes to m_strLanguageFile.
    CLanguageListItem* pItem = new CLanguageListItem(nResourceId, CString(), CLanguageTables::TypeResource);
    pItem->m_pNext = m_pItems;
    m_pItems = pItem;
    const bool bActive = m_pLanguage && m_pLanguage->m_nLanguageType == CLanguageTables::TypeResource &&
                         m_pLanguage->m_nResourceId == nResourceId;
    // In the chooser no row is preselected, so OK does nothing until the user picks one.
    InsertRow(pItem, kIconBuiltIn, tables, !m_bModal && bActive);
}

void CSettingsLanguage::AddLanguageFile(const CString& strFileName)
{
    CLanguageTables tables;
    tables.LoadFile(strFileName);
    CLanguageListItem* pItem = new CLanguageListItem(0, strFileName, CLanguageTables::TypeFile);
    pItem->m_pNext = m_pItems;
    m_pItems = pItem;
    const bool bActive = m_pLanguage && m_pLanguage->m_nLanguageType == CLanguageTables::TypeFile &&
                         m_pLanguage->m_strFileName.CompareNoCase(strFileName) == 0;
    InsertRow(pItem, kIconFile, tables, !m_bModal && bActive);
}

// A text that could not be loaded shows empty cells.
void CSettingsLanguage::InsertRow(CLanguageListItem* pItem, int nImage, const CLanguageTables& tables, bool bSelect)
{
    // The row text is the language's own entry under the column 0 key, not the file or resource
    // name.
    const CString strName = tables.GetString(L"File", kColumns[0].pszFileKey);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = m_listLanguages.GetItemCount();
    item.pszText = const_cast<wchar_t*>(strName.GetString());
    item.iImage = nImage;
    // The row keeps a raw pointer into m_pItems, valid until the destructor frees the chain.
    item.lParam = reinterpret_cast<LPARAM>(pItem);
    // The list sorts by the name: the row is where the insert says.
    const int nRow = m_listLanguages.InsertItem(item);
    // On a failed insert the item stays in the chain and is freed with it.
    if (nRow < 0)
        return;
    for (int i = 1; i < static_cast<int>(std::size(kColumns)); ++i)
        m_listLanguages.SetItemText(nRow, i, tables.GetString(L"File", kColumns[i].pszFileKey));
    if (bSelect)
        m_listLanguages.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CSettingsLanguage::SetUpAsChooser()
{
    // Measured before the caption comes: the client area keeps the size the
    // template gave it and grows by the button and a margin.
    RECT rcClient = {};
    // Example: a client bottom of 200 and an OK button 25 high ask for a client height of 235.
    GetClientRect(&rcClient);
    const HWND hOk = ::GetDlgItem(m_hWnd, IDC_BUTTON_OK);
    RECT rcOk = {};
    ::GetWindowRect(hOk, &rcOk);
    ScreenToClient(&rcOk);
    const int nOkHeight = rcOk.bottom - rcOk.top;

    // SWP_FRAMECHANGED makes the new frame and caption take effect, so the size set below fits
    // them.
    ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_DLGMODALFRAME, SWP_FRAMECHANGED);
    ModifyStyle(0, WS_POPUP | WS_CAPTION | WS_SYSMENU, SWP_FRAMECHANGED);

    RECT rcWanted = {0, 0, rcClient.right, rcClient.bottom + nOkHeight + kChooserMargin};
    ::AdjustWindowRectEx(&rcWanted, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, rcWanted.right - rcWanted.left, rcWanted.bottom - rcWanted.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowPos(hOk, nullptr, rcOk.left, rcOk.bottom + kChooserMargin, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowText(kChooserCaption);
    ::ShowWindow(hOk, SW_SHOW);
}

// As a page the hidden OK button must not be the default button: Enter in
// the page would click it.
void CSettingsLanguage::SetUpAsPage()
{
    const HWND hOk = ::GetDlgItem(m_hWnd, IDC_BUTTON_OK);
    ::SendMessageW(hOk, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
    ::SendMessageW(m_hWnd, DM_SETDEFID, IDOK, 0);
    // Turned from a popup into a child window of m_pParent.
    ModifyStyle(WS_POPUP, WS_CHILD);
    if (m_pParent)
        ::SetParent(m_hWnd, m_pParent->m_hWnd);
    LeavePlacingToDialog();
}

CLanguageListItem* CSettingsLanguage::GetSelectedItem() const
{
    const int nRow = m_listLanguages.GetNextItem(-1, LVNI_SELECTED);
    // Only the first selected row counts; the result is null when none is selected.
    return nRow < 0 ? nullptr : reinterpret_cast<CLanguageListItem*>(m_listLanguages.GetItemData(nRow));
}

void CSettingsLanguage::StoreChoice(const CLanguageListItem& item)
{
    // A resource item writes an empty file name and a file item an empty resource name;
    // m_nLanguageType tells the two apart.
    m_pSettings->m_strLanguageFile = item.m_strFileName;
    m_pSettings->m_strLanguageResource = item.m_nType == CLanguageTables::TypeResource && m_pLanguage
                                             ? m_pLanguage->GetDefineName(item.m_nResourceId)
                                             : CString();
    m_pSettings->m_nLanguageType = item.m_nType;
}

// Page use: a click stores the choice; the main window loads it after OK.
void CSettingsLanguage::OnNMClickLanguagelist(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // In the chooser a single click only selects; OK or a double click confirms.
    if (m_bModal)
        return;
    if (const CLanguageListItem* pItem = GetSelectedItem())
    {
        StoreChoice(*pItem);
        m_pSettings->m_bLanguageChanged = 1;
    }
}

void CSettingsLanguage::OnNMDblclkLanguagelist(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bModal)
        OnBnClickedButtonOk();
}

// The chooser stores the choice in the application settings and loads it at
// once; a language that fails to load still ends it with IDOK.
void CSettingsLanguage::OnBnClickedButtonOk()
{
    if (!m_bModal)
        return;
    const CLanguageListItem* pItem = GetSelectedItem();
    if (!pItem)
        return;
    StoreChoice(*pItem);
    if (m_pLanguage)
    {
        if (pItem->m_nType == CLanguageTables::TypeResource)
            m_pLanguage->LoadResource(pItem->m_nResourceId);
        else
            m_pLanguage->LoadFile(pItem->m_strFileName);
    }
    EndDialog(IDOK);
}

void CSettingsLanguage::OnOK()
{
    // Enter in the chooser confirms like the OK button; as a page it does nothing.
    if (m_bModal)
        OnBnClickedButtonOk();
}

void CSettingsLanguage::OnCancel()
{
    // Esc closes the chooser with IDCANCEL and stores nothing.
    if (m_bModal)
        EndDialog(IDCANCEL);
}
