#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/ToolBarCtrl.h"
#include "resources/resource.h"

namespace
{

// One item of the tool bar: the button's command, the key of its picture and
// the key of its tip in the button table, and whether it starts available.
// Separators have no keys.
struct ToolBarItem
{
    UINT nCommand;
    const wchar_t* pszPictureKey;
    const wchar_t* pszTipKey;
    bool bEnabled;
};

// Toggle buttons start with the picture of their current state (off) and the
// tip of what the next click does.
const ToolBarItem kToolBarItems[] = {
    {IDTBB_OPEN, L"Open", L"Open", true},
    {IDTBB_SEP, nullptr, nullptr, true},
    {IDTBB_PREVTRACKCHAPTER, L"PrevTrackChapter", L"PrevTrackChapter", false},
    {IDTBB_FASTBACKWARD, L"FastRewind", L"FastRewind", false},
    {IDTBB_PLAY, L"Play", L"Play", false},
    {IDTBB_PAUSE, L"Pause", L"Pause", false},
    {IDTBB_STOP, L"Stop", L"Stop", false},
    {IDTBB_FASTFORWARD, L"FastForward", L"FastForward", false},
    {IDTBB_NEXTTRACKCHAPTER, L"NextTrackChapter", L"NextTrackChapter", false},
    {IDTBB_SEP, nullptr, nullptr, true},
    {IDTBB_ROOTMENU, L"RootMenu", L"RootMenu", false},
    {IDTBB_RESUME, L"Resume", L"Resume", false},
    {IDTBB_LOOP, L"NoLoop", L"Loop", true},
    {IDTBB_JUMPLASTPOSITION, L"JumpLastPosition", L"JumpLastPosition", false},
    {IDTBB_SEP, nullptr, nullptr, true},
    {IDTBB_CLIPPING, L"FillScreen", L"FillScreen", false},
    {IDTBB_ONTOP, L"NotOnTop", L"OnTop", true},
    {IDTBB_SHUTDOWN, L"NoShutdown", L"Shutdown", true},
    {IDTBB_SCREENSHOT, L"Screenshot", L"Screenshot", false},
    {IDTBB_SEP, nullptr, nullptr, true},
    {IDTBB_QUIT, L"Quit", L"Quit", true},
    {IDTBB_PLAYLIST, L"Playlist", L"Playlist", true},
};

} // namespace

// Also replaces an existing tool bar, so that a changed docking side takes
// effect: the new one takes over the old one's states, pictures, tips and
// visibility.
void CLumetraDlg::CreateToolBar()
{
    std::unique_ptr<CToolBarCtrl> pOldToolBar = std::move(m_pToolBar);
    m_pToolBar = std::make_unique<CToolBarCtrl>();
    const DWORD dwDock = m_pSettings->m_nToolBarPos == 0 ? CCS_TOP : CCS_BOTTOM;
    const RECT rcEmpty = {};
    // One row: the bar's height is fixed, so wrapped buttons would be cut off.
    m_pToolBar->Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | dwDock, rcEmpty, this, AFX_IDW_TOOLBAR);
    m_pToolBar->SetSizes({m_nToolBarButtonWidth, m_nToolBarButtonHeight}, {16, 16});
    m_pToolBar->SetImageList(m_ToolBarImages);
    m_pToolBar->SetHotImageList(m_ToolBarHotImages);

    int nPosition = 0;
    for (const ToolBarItem& item : kToolBarItems)
    {
        const bool bSeparator = item.pszPictureKey == nullptr;
        InsertToolBarButton(m_pToolBar.get(), nPosition++, item.nCommand,
                            bSeparator ? 0 : m_ToolBarButtons.GetImage(item.pszPictureKey),
                            bSeparator ? CString() : m_ToolBarButtons.GetText(item.pszTipKey),
                            bSeparator ? 0 : m_ToolBarButtons.GetImage(item.pszTipKey),
                            item.bEnabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE, bSeparator ? TBSTYLE_SEP : 0);
    }

    if (pOldToolBar)
    {
        const int nCount = pOldToolBar->GetButtonCount();
        for (int i = 0; i < nCount; ++i)
        {
            TBBUTTON button = {};
            if (!pOldToolBar->GetButton(i, &button) || (button.fsStyle & TBSTYLE_SEP))
                continue;
            CString strTip;
            m_ToolTip.GetText(strTip, pOldToolBar.get(), button.idCommand);
            // The old bar's tools go with it.
            m_ToolTip.DelTool(pOldToolBar.get(), button.idCommand);
            m_pToolBar->SetState(button.idCommand, LOWORD(pOldToolBar->GetState(button.idCommand)));
            SetToolBarButtonImage(button.idCommand, button.iBitmap, strTip, m_pToolBar.get());
        }
        if (!(pOldToolBar->GetStyle() & WS_VISIBLE))
            m_pToolBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        // A tool bar destroys its tip control with itself; the tips stay ours.
        pOldToolBar->SetToolTips(nullptr);
    }

    m_pToolBar->SetToolTips(m_ToolTip);
    RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
}

// nTipImage goes into the button's item data: the language code finds the
// tip again through it.
void CLumetraDlg::InsertToolBarButton(CToolBarCtrl* pToolBar, int nPosition, UINT nCommand, int nImage,
                                      const CString& strTip, int nTipImage, BYTE fsState, BYTE fsStyle)
{
    TBBUTTON button = {};
    button.iBitmap = nImage;
    button.idCommand = static_cast<int>(nCommand);
    button.fsState = fsState;
    button.fsStyle = fsStyle;
    button.dwData = static_cast<DWORD_PTR>(nTipImage);
    pToolBar->InsertButton(nPosition, button);

    RECT rcButton = {};
    pToolBar->GetItemRect(nPosition, &rcButton);
    m_ToolTip.DelTool(pToolBar, nCommand);
    m_ToolTip.AddTool(pToolBar, strTip, &rcButton, nCommand);
}

void CLumetraDlg::SetToolBarButtonImage(UINT nCommand, int nImage, const CString& strTip, CToolBarCtrl* pToolBar)
{
    if (!pToolBar)
        pToolBar = m_pToolBar.get();
    if (!pToolBar)
        return;
    pToolBar->SetButtonImage(nCommand, nImage);

    RECT rcButton = {};
    pToolBar->GetItemRect(pToolBar->CommandToIndex(nCommand), &rcButton);
    m_ToolTip.Activate(FALSE);
    m_ToolTip.DelTool(pToolBar, nCommand);
    m_ToolTip.AddTool(pToolBar, strTip, &rcButton, nCommand);
    m_ToolTip.Update();
    m_ToolTip.Activate(TRUE);
}
