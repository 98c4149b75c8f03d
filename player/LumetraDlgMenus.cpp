#include "player/LumetraDlg.h"

#include "core/PopupMenu.h"
#include "engines/Media.h"
#include "player/ContextMenuPlacement.h"

// Registers the named sub-menu and hangs one shared sub-menu on the item in
// both menus, so that what is added to it shows in both.
void CLumetraDlg::AttachSubMenu(const wchar_t* pszName, UINT nCommand, UINT nMenuResource, HMENU hMenuBarParent,
                                int nMenuBarPos, HMENU hContextMenuParent, int nContextMenuPos)
{
    m_pPopupMenus = std::make_unique<CPopupMenu>(m_pPopupMenus.release(), pszName, hMenuBarParent, nMenuBarPos,
                                                 hContextMenuParent, nContextMenuPos);

    HMENU hSubMenu = nMenuResource ? ::LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nMenuResource)) : nullptr;
    if (!hSubMenu)
        hSubMenu = ::CreatePopupMenu();

    CMenu menuBar;
    menuBar.Attach(m_pMenuBar);
    const CString strText = menuBar.GetMenuString(nCommand, MF_BYCOMMAND);
    menuBar.Detach();

    // The item keeps the grayed state the resource gives it.
    auto attach = [&](HMENU hMenu) {
        const UINT nState = ::GetMenuState(hMenu, nCommand, MF_BYCOMMAND);
        const UINT nGrayed = nState == static_cast<UINT>(-1) ? 0 : nState & (MF_GRAYED | MF_DISABLED);
        ::ModifyMenuW(hMenu, nCommand, MF_BYCOMMAND | MF_POPUP | MF_STRING | nGrayed,
                      reinterpret_cast<UINT_PTR>(hSubMenu), strText);
    };
    if (hMenuBarParent)
        attach(m_pMenuBar);
    if (hContextMenuParent)
        attach(m_ContextMenu);
}

void CLumetraDlg::CheckMenuItemBoth(UINT nFlags, UINT nCommand)
{
    ::CheckMenuItem(m_pMenuBar, nCommand, nFlags);
    m_ContextMenu.CheckMenuItem(nCommand, nFlags);
}

bool CLumetraDlg::EnableMenuItemBoth(UINT nFlags, UINT nCommand)
{
    const int nPrevious = ::EnableMenuItem(m_pMenuBar, nCommand, nFlags);
    m_ContextMenu.EnableMenuItem(nCommand, nFlags);
    const UINT kState = MF_GRAYED | MF_DISABLED;
    return nPrevious != -1 && (static_cast<UINT>(nPrevious) & kState) != (nFlags & kState);
}

// The menu's loop may change full screen (a graph event, a remote command):
// the cursor is hidden again only if it was shown here.
void CLumetraDlg::ShowContextMenu()
{
    const bool bCursorShown = m_bFullScreen;
    if (bCursorShown)
        ::ShowCursor(TRUE);
    POINT ptCursor = {};
    ::GetCursorPos(&ptCursor);
    const POINT pt = ContextMenuPoint(ptCursor);
    ::TrackPopupMenu(m_ContextMenu.GetSubMenu(0), TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    if (bCursorShown)
        ::ShowCursor(FALSE);
}

// Kind 0 counts stream-selection groups, which no engine offers, so the
// Streams sub-menu stays unavailable.
void CLumetraDlg::CreatePopupMenuStreams()
{
    if (!m_pMedia)
        return;
    if (m_pPopupMenus)
        m_pPopupMenus->EnablePopup(L"IDM_WIEDERGABE_STREAMS", m_pMedia->GetStreamCount(STREAM_KIND_GROUPS) != 0);
    if (m_pDVD)
        CreateDvdStreamMenus();
}
