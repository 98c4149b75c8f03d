/*
 * Wraps the platform's common open and save dialogs around one OPENFILENAMEW set up by the
 * constructor, which points it at the object's own filter, extension and name buffers. DoModal
 * runs the dialog and reports IDOK or IDCANCEL. During the run, HookProc links the hook window to
 * the object and subclasses the dialog. Each OK or Enter then calls OnCommitSelection and grows
 * the name buffer to fit the selection before the dialog fills it. Afterwards GetStartPosition and
 * GetNextPathName walk the buffer one full path at a time.
 */
#include "platform/framework/FileDialog.h"

#include "platform/framework/Wnd.h"

#include <commctrl.h>

namespace
{

const wchar_t kOwnerProperty[] = L"CFileDialog.Owner";

// Turns "|" separators into NULs, so "Text|*.txt||" becomes "Text\0*.txt\0\0" followed by two more
// NULs; a null filter yields just the two closing NULs.
std::wstring ToPlatformFilter(const wchar_t* pszFilter)
{
    std::wstring filter = pszFilter ? pszFilter : L"";
    for (wchar_t& ch : filter)
    {
        if (ch == L'|')
            ch = L'\0';
    }
    // Ends with two NULs whatever the caller gave.
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

CString JoinPath(CString strFolder, const CString& strName)
{
    // A folder that already ends in a backslash, such as "C:\", gets no second one; "C:\Docs" with
    // "a.txt" gives "C:\Docs\a.txt".
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != L'\\')
        strFolder += L"\\";
    return strFolder + strName;
}

bool HasFolderPart(const CString& strName)
{
    // A name carrying a separator or drive colon is taken as a full path and is not joined to the
    // folder.
    return strName.Find(L'\\') >= 0 || strName.Find(L'/') >= 0 || strName.Find(L':') >= 0;
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const wchar_t* pszDefExt, const wchar_t* pszFileName, DWORD dwFlags,
                         const wchar_t* pszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strFilter(ToPlatformFilter(pszFilter)),
      m_strDefExt(pszDefExt ? pszDefExt : L"")
{
    // The buffer is zero-filled first; lstrcpynW cuts a longer name to kStandardBufferSize - 1
    // characters plus a NUL.
    m_fileName.assign(kStandardBufferSize, L'\0');
    if (pszFileName)
        lstrcpynW(m_fileName.data(), pszFileName, kStandardBufferSize);
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_ofn.lpstrFilter = m_strFilter.c_str();
    // The index is 1-based, so 1 picks the first display text and pattern pair.
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileName.data();
    m_ofn.nMaxFile = kStandardBufferSize;
    // An empty extension is passed as null, so the dialog appends none.
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
    m_ofn.Flags = dwFlags;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    // The owner may have been given as a window that has no handle yet.
    const BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    // The dialog window is gone now; clearing it makes GetRequiredTextSize and GetSelectionSize
    // return 0 from here on.
    m_hDialog = nullptr;
    return bResult ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_ofn.lpstrFile);
}

POSITION CFileDialog::GetStartPosition()
{
    // The position starts at the buffer itself; GetNextPathName treats that address as the first
    // call. An empty buffer ends the walk at once.
    return m_ofn.lpstrFile[0] ? static_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

int CFileDialog::GetRequiredTextSize(UINT nMessage) const
{
    if (!m_hDialog)
        return 0;
    // Asked with a one-character buffer, the dialog answers with the size.
    wchar_t probe[1] = {};
    // The one-character buffer is the wParam size; the return value is the size the full text
    // needs.
    const LRESULT nRequired = ::SendMessageW(m_hDialog, nMessage, 1, reinterpret_cast<LPARAM>(probe));
    // A negative answer (an error) counts as 0.
    return nRequired > 0 ? static_cast<int>(nRequired) : 0;
}

int CFileDialog::GetSelectionSize() const
{
    return GetRequiredTextSize(CDM_GETSPEC) + GetRequiredTextSize(CDM_GETFOLDERPATH);
}

void CFileDialog::FitNameBufferToSelection()
{
    // The list "folder\0name\0...\0\0" is never longer than the name field
    // and the folder with their NULs, plus the closing NUL.
    const size_t nNeeded = static_cast<size_t>(GetSelectionSize()) + 2;
    if (nNeeded <= m_fileName.size())
        return;
    m_fileName.resize(nNeeded, L'\0');
    // resize may move the data, so the dialog must be given the new address and length.
    m_ofn.lpstrFile = m_fileName.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileName.size());
}

// The explorer dialog's buffer holds "path\0\0" for one file, or
// "folder\0name\0name\0\0" for several.
CString CFileDialog::GetNextPathName(POSITION& position) const
{
    const wchar_t* pszAt = static_cast<const wchar_t*>(position);
    if (!pszAt)
        return CString();
    const wchar_t* pszBuffer = m_ofn.lpstrFile;
    if (pszAt == pszBuffer)
    {
        const wchar_t* pszFolderEnd = pszBuffer + lstrlenW(pszBuffer);
        // Without multiselect, or when the first string is followed directly by the closing NUL,
        // the first string is the whole path and the walk ends.
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || pszFolderEnd[1] == L'\0')
        {
            position = nullptr;
            return CString(pszBuffer);
        }
        pszAt = pszFolderEnd + 1;
    }
    const CString strName(pszAt);
    const wchar_t* pszNext = pszAt + strName.GetLength() + 1;
    // The position moves to the next name, or to null at the second NUL that ends the list.
    position = *pszNext ? const_cast<wchar_t*>(pszNext) : nullptr;
    if (HasFolderPart(strName))
        return strName;
    return JoinPath(CString(pszBuffer), strName);
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hHook, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* self = reinterpret_cast<CFileDialog*>(ofn->lCustData);
        ::SetPropW(hHook, kOwnerProperty, self);
        self->m_hDialog = ::GetParent(hHook);
        return TRUE;
    }
    // Messages that come before WM_INITDIALOG, or after WM_DESTROY has removed the property, find
    // no object and are ignored.
    auto* self = static_cast<CFileDialog*>(::GetPropW(hHook, kOwnerProperty));
    if (!self)
        return 0;
    if (message == WM_DESTROY)
    {
        ::RemovePropW(hHook, kOwnerProperty);
        return 0;
    }
    if (message != WM_NOTIFY)
        return 0;
    const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
    switch (notice->hdr.code)
    {
    case CDN_INITDONE:
        // OK and Enter reach the dialog as IDOK; the selection is read anew
        // there, since typing a name raises no selection change.
        ::SetWindowSubclass(self->m_hDialog, &CFileDialog::DialogSubclassProc, 1, reinterpret_cast<DWORD_PTR>(self));
        break;
    case CDN_SELCHANGE:
        self->OnFileNameChange();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CALLBACK CFileDialog::DialogSubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR idSubclass, DWORD_PTR refData)
{
    auto* self = reinterpret_cast<CFileDialog*>(refData);
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
    {
        self->OnCommitSelection();
        // This runs before DefSubclassProc passes IDOK on, so the buffer is already large enough
        // when the dialog writes the selection into it.
        self->FitNameBufferToSelection();
    }
    else if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(hWnd, &CFileDialog::DialogSubclassProc, idSubclass);
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}
