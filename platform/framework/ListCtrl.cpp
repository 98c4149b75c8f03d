/*
 * Wraps the list-view common control. Each method packs its arguments into an LVITEMW, an
 * LVCOLUMNW or plain message parameters, sends one list-view message to the window and casts the
 * control's answer to the wrapper's return type. Create must succeed first, because every other
 * method goes through SendMessage on the created window. Item data and check state are built on
 * the item and state getters, and text reads grow their buffer until the control's answer fits.
 */
#include "platform/framework/ListCtrl.h"

#include "platform/framework/CommonControls.h"

#include <vector>

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Runs with ICC_LISTVIEW_CLASSES before CreateEx, because the list-view window class exists
    // only once that common-controls class set is initialised.
    EnsureCommonControls(ICC_LISTVIEW_CLASSES);
    return CreateEx(0, WC_LISTVIEWW, L"", style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const wchar_t* heading, int format, int width)
{
    LVCOLUMNW col = {};
    // LVCF_WIDTH is set only for a width of 0 or more, so the default of -1 leaves the column
    // width to the control and cx is ignored.
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
    col.fmt = format;
    col.cx = width;
    col.pszText = const_cast<wchar_t*>(heading);
    col.iSubItem = column;
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col)));
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
}

HIMAGELIST CListCtrl::SetImageList(HIMAGELIST imageList, int kind)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(imageList)));
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

BOOL CListCtrl::SetItemCount(int count, DWORD flags)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, count, flags));
}

BOOL CListCtrl::RedrawItems(int first, int last)
{
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, first, last));
}

int CListCtrl::InsertItem(const LVITEMW& item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::DeleteItem(int index)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, index));
}

BOOL CListCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

BOOL CListCtrl::GetItem(LVITEMW& item) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // The list view copies at most the buffer size and says how much it
    // copied; a full buffer may mean a longer text, so grow and ask again.
    std::vector<wchar_t> buffer(256);
    // Example: a 600-character text fills the 256-slot buffer (copied 255), then the 512-slot one
    // (copied 511), and fits in 1024 with copied 600.
    for (;;)
    {
        LVITEMW item = {};
        item.iSubItem = subItem;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const int copied = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item)));
        // One slot is kept for the terminator, so only a count below size - 1 proves the whole
        // text fitted; a count of exactly size - 1 may be a cut-off text.
        if (copied < static_cast<int>(buffer.size()) - 1)
            return CString(buffer.data(), copied);
        buffer.resize(buffer.size() * 2);
    }
}

BOOL CListCtrl::SetItemText(int index, int subItem, const wchar_t* text)
{
    LVITEMW item = {};
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A failed GetItem leaves lParam unread, so 0 stands for "no such item" and cannot be told
    // apart from item data that is really 0.
    return GetItem(item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, index, mask));
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item)));
}

// The check box is state image 1 (clear) or 2 (ticked).
BOOL CListCtrl::GetCheck(int index) const
{
    // The state image index sits in bits 12 to 15 (LVIS_STATEIMAGEMASK), so shifting by 12 yields
    // it: index 2 gives 1, index 1 gives 0, and an item with no state image (index 0) gives -1.
    return static_cast<BOOL>(GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1;
}

BOOL CListCtrl::SetCheck(int index, BOOL check)
{
    // INDEXTOSTATEIMAGEMASK(2) puts 2 into bits 12 to 15, and the mask limits the change to the
    // state image so selection and focus bits stay as they were.
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    // The LVNI_* flags go in the low word of lParam, with the high word 0.
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, start, MAKELPARAM(flags, 0)));
}

int CListCtrl::FindItem(const LVFINDINFOW& find, int start) const
{
    return static_cast<int>(SendMessage(LVM_FINDITEMW, start, reinterpret_cast<LPARAM>(&find)));
}

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK)
{
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, index, partialOK));
}
