/*
 * Wraps a tree-view control whose items carry text only; each method sends one tree-view message
 * to m_hWnd. Items are the handles InsertItem returns, passed back to the other methods.
 * GetSelectedItem and SelectItem both work on the caret item.
 */
#include "platform/framework/TreeCtrl.h"

#include <vector>

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, HTREEITEM parent, HTREEITEM insertAfter)
{
    TVINSERTSTRUCTW insert = {};
    // A null parent is mapped to TVI_ROOT, so callers may pass either for a top-level item.
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(text ? text : L"");
    // The result is null when the tree rejects the insertion.
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CARET));
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // The tree copies at most the buffer size without saying how long the
    // text is: grow while the buffer comes back full.
    std::vector<wchar_t> buffer(256);
    for (;;)
    {
        // Clearing on each pass means the length test below measures only what this pass wrote.
        buffer.assign(buffer.size(), L'\0');
        TVITEMW tvItem = {};
        tvItem.mask = TVIF_TEXT;
        tvItem.hItem = item;
        tvItem.pszText = buffer.data();
        // cchTextMax counts characters including the terminator.
        tvItem.cchTextMax = static_cast<int>(buffer.size());
        if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvItem)))
            return CString();
        const CString text(tvItem.pszText);
        // A text shorter than size minus one proves it fit. With 256 characters, a 255-character
        // result may have been cut, so the buffer grows to 512 and the item is read again.
        if (text.GetLength() < static_cast<int>(buffer.size()) - 1)
            return text;
        buffer.resize(buffer.size() * 2);
    }
}
