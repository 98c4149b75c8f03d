#pragma once

#include "platform/framework/FileDialog.h"

#include <vector>

// The open dialog for choosing many media files at once. The platform ends a
// selection that overflows its 260-character name buffer as a cancel with
// FNERR_BUFFERTOOSMALL; this dialog keeps its own copy of the name field and
// folder whenever they would not fit, reports such an ending as OK and hands
// out the full paths from its copy.
class CFECFileDialog : public CFileDialog
{
public:
    CFECFileDialog(const wchar_t* pszFilter, DWORD dwFlags, CWnd* pParentWnd);

    INT_PTR DoModal() override;
    POSITION GetStartPosition() override;
    CString GetNextPathName(POSITION& position) const override;

    // The names of a name field: quoted names separated by blanks, or one
    // name without quotes (the field of a single long selection).
    static std::vector<CString> SplitNameField(const CString& strField);

protected:
    void OnFileNameChange() override;
    void OnCommitSelection() override;

private:
    void DropOwnBuffers();

    // Own copies while the selection does not fit the standard buffer;
    // empty otherwise.
    bool m_bNamesSplit = false;
    CString m_strFolder;
    CString m_strNames;           // the name field as the dialog showed it
    std::vector<CString> m_names; // split from it on the first GetStartPosition
};
