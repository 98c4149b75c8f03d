/*
 * Keeps its own copy of the open dialog's name field and folder whenever their sizes together pass
 * the standard buffer, and refreshes that copy on each name change and at commit. DoModal then
 * reports the platform's buffer-too-small cancel as OK while a copy exists. GetStartPosition
 * splits the copy once into m_names, and GetNextPathName walks that list with index-plus-one
 * positions, joining each name to the folder. With no copy held, every call goes to the base
 * dialog.
 */
#include "player/FECFileDialog.h"

namespace
{

// The buffer has one slot more than the requested size, so the text always ends inside it; a size
// of zero or less returns an empty string without sending the message.
CString ReadText(HWND hDialog, UINT message, int nSize)
{
    CString text;
    if (nSize <= 0)
        return text;
    std::vector<wchar_t> buffer(static_cast<size_t>(nSize) + 1, L'\0');
    ::SendMessageW(hDialog, message, static_cast<WPARAM>(nSize), reinterpret_cast<LPARAM>(buffer.data()));
    return CString(buffer.data());
}

// A position into m_names is its index plus one, so the first is not null.
POSITION ToPosition(size_t index)
{
    return reinterpret_cast<POSITION>(index + 1);
}

size_t FromPosition(POSITION position)
{
    return reinterpret_cast<size_t>(position) - 1;
}

} // namespace

CFECFileDialog::CFECFileDialog(const wchar_t* pszFilter, DWORD dwFlags, CWnd* pParentWnd)
    : CFileDialog(TRUE, nullptr, nullptr, dwFlags, pszFilter, pParentWnd)
{
}

INT_PTR CFECFileDialog::DoModal()
{
    // Clears copies left from an earlier opening, so each run starts with the base behaviour.
    DropOwnBuffers();
    const INT_PTR nResult = CFileDialog::DoModal();
    if (nResult == IDOK)
    {
        // The standard buffer holds the answer; a copy left from an earlier,
        // longer selection must not replace it.
        DropOwnBuffers();
        return IDOK;
    }
    // The cancel counts as OK only when the names were copied; any other failure is returned as it
    // came.
    if (::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL && !m_strNames.IsEmpty())
        return IDOK;
    return nResult;
}

void CFECFileDialog::DropOwnBuffers()
{
    m_bNamesSplit = false;
    m_strFolder.Empty();
    m_strNames.Empty();
    m_names.clear();
}

void CFECFileDialog::OnFileNameChange()
{
    const HWND hDialog = GetDialogWindow();
    if (!hDialog)
        return;
    const int nNamesSize = GetRequiredTextSize(CDM_GETSPEC);
    const int nFolderSize = GetRequiredTextSize(CDM_GETFOLDERPATH);
    if (nNamesSize + nFolderSize > static_cast<int>(kStandardBufferSize))
    {
        // A fresh copy clears the earlier split, so the next GetStartPosition splits the new
        // field.
        m_bNamesSplit = false;
        m_names.clear();
        m_strNames = ReadText(hDialog, CDM_GETSPEC, nNamesSize);
        m_strFolder = ReadText(hDialog, CDM_GETFOLDERPATH, nFolderSize);
    }
    else
    {
        DropOwnBuffers();
    }
}

void CFECFileDialog::OnCommitSelection()
{
    OnFileNameChange();
}

std::vector<CString> CFECFileDialog::SplitNameField(const CString& strField)
{
    std::vector<CString> names;
    CString strTrimmed = strField;
    strTrimmed.Trim();
    if (strTrimmed.IsEmpty())
        return names;
    if (strTrimmed[0] != L'"')
    {
        names.push_back(strTrimmed);
        return names;
    }
    // Each pair of quotes gives one name, empty pairs are skipped, and an unclosed quote runs to
    // the end. For example, "a.mp3" "b.mp3" gives a.mp3 and b.mp3.
    int nAt = 0;
    const int nLength = strTrimmed.GetLength();
    while (nAt < nLength)
    {
        const int nOpen = strTrimmed.Find(L'"', nAt);
        if (nOpen < 0)
            break;
        int nClose = strTrimmed.Find(L'"', nOpen + 1);
        if (nClose < 0)
            nClose = nLength;
        if (nClose > nOpen + 1)
            names.push_back(strTrimmed.Mid(nOpen + 1, nClose - nOpen - 1));
        nAt = nClose + 1;
    }
    return names;
}

POSITION CFECFileDialog::GetStartPosition()
{
    if (m_strNames.IsEmpty())
        return CFileDialog::GetStartPosition();
    if (!m_bNamesSplit)
    {
        m_names = SplitNameField(m_strNames);
        m_bNamesSplit = true;
    }
    return m_names.empty() ? nullptr : ToPosition(0);
}

CString CFECFileDialog::GetNextPathName(POSITION& position) const
{
    if (m_strNames.IsEmpty())
        return CFileDialog::GetNextPathName(position);
    const size_t nIndex = FromPosition(position);
    // A null position, or one past the list, ends the walk with an empty name.
    if (!position || nIndex >= m_names.size())
    {
        position = nullptr;
        return CString();
    }
    position = nIndex + 1 < m_names.size() ? ToPosition(nIndex + 1) : nullptr;
    const CString& strName = m_names[nIndex];
    // A name typed with its own folder or drive stands for itself.
    if (strName.Find(L':') >= 0 || strName[0] == L'\\')
        return strName;
    CString strFolder = m_strFolder;
    // A drive's root already ends in its backslash.
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != L'\\')
        strFolder += L"\\";
    return strFolder + strName;
}
