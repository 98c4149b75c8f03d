#pragma once

#include "platform/framework/Wnd.h"

#include <commctrl.h>

// A list view. Items are addressed by their index; -1 stands for none.
class CListCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1);
    // LVS_EX_* flags; the previous ones come back.
    DWORD SetExtendedStyle(DWORD exStyle);
    HIMAGELIST SetImageList(HIMAGELIST imageList, int kind); // LVSIL_*

    int GetItemCount() const;
    // The number of rows of a virtual list (LVS_OWNERDATA), which asks its
    // parent for each row it draws.
    BOOL SetItemCount(int count, DWORD flags = 0);
    BOOL RedrawItems(int first, int last);
    // Index of the new item, -1 on failure.
    int InsertItem(const LVITEMW& item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();

    BOOL GetItem(LVITEMW& item) const;
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemText(int index, int subItem, const wchar_t* text);
    // 0 for an index that names no item.
    DWORD_PTR GetItemData(int index) const;
    UINT GetItemState(int index, UINT mask) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    // The check box of a list with LVS_EX_CHECKBOXES: 1 ticked, 0 clear,
    // -1 for an item without one.
    BOOL GetCheck(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);

    // LVNI_* flags; start -1 searches from the first item.
    int GetNextItem(int start, UINT flags) const;
    // Index of the next item after start that matches, -1 when none.
    int FindItem(const LVFINDINFOW& find, int start = -1) const;
    BOOL EnsureVisible(int index, BOOL partialOK);
};
