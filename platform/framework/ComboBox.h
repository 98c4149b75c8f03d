#pragma once

#include "platform/framework/Wnd.h"

// A combo box. Entries are addressed by their index; CB_ERR (-1) stands for
// none.
class CComboBox : public CWnd
{
public:
    int GetCount() const;
    // Index of the new entry; CB_ERR or CB_ERRSPACE on failure.
    int AddString(const wchar_t* text);
    void ResetContent();

    int GetCurSel() const;
    int SetCurSel(int index); // -1 clears the selection

    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // The entry's text; empty for an index that names no entry.
    CString GetLBText(int index) const;

    // The first entry after start that begins with the text, letter case
    // aside, searching round to the first entry; start -1 searches all.
    int FindString(int start, const wchar_t* text) const;
};
