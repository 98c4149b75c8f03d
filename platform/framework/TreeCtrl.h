#pragma once

#include "platform/framework/Wnd.h"

#include <commctrl.h>

// A tree view. Items are addressed by their handle; null stands for none.
class CTreeCtrl : public CWnd
{
public:
    // A text item under parent (null or TVI_ROOT: at the root), placed after
    // insertAfter (TVI_LAST: the end of the parent's children).
    HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    BOOL Expand(HTREEITEM item, UINT code);
    // Makes the item the caret item; the tree reports the change to its parent.
    BOOL SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const;
    CString GetItemText(HTREEITEM item) const;
};
