#include "player/LumetraDlg.h"

#include "engines/DVD.h"

// Key presses are consumed here and come back as WM_PLAYER_KEYDOWN, so the
// dialog's own keys (Tab, Enter, Esc) never act in the main window. System
// keys (with Alt, and F10) are left alone.
BOOL CLumetraDlg::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_KEYDOWN:
        PostMessage(WM_PLAYER_KEYDOWN, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_KEYUP:
        SendMessage(WM_PLAYER_KEYUP, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_MOUSEWHEEL:
        if (m_pMedia)
            RunPlayerCommand(WheelSeekCommand(m_WheelNotches.Add(GET_WHEEL_DELTA_WPARAM(pMsg->wParam)),
                                              GetEngineKind()));
        else
            m_WheelNotches.Reset();
        return TRUE;
    case WM_MOUSEHWHEEL:
        RunPlayerCommand(TiltWheelCommand(GET_WHEEL_DELTA_WPARAM(pMsg->wParam), GetEngineKind()));
        return TRUE;
    default:
        return CDialog::PreTranslateMessage(pMsg);
    }
}

void CLumetraDlg::OnPlayerKeyDown(UINT nVirtualKey)
{
    KeyContext context;
    context.bCtrl = m_bCtrlDown;
    context.engine = GetEngineKind();
    context.bFullScreen = m_bFullScreen;
    context.nPlaylistCount = m_Playlist.GetCount();
    RunPlayerCommand(KeyDownCommand(nVirtualKey, context));
}

// Ctrl released while another window had the focus is not seen here; the
// next release seen clears it.
void CLumetraDlg::OnPlayerKeyUp(UINT nVirtualKey)
{
    if (nVirtualKey == VK_CONTROL)
        m_bCtrlDown = false;
}

EngineKind CLumetraDlg::GetEngineKind() const
{
    if (m_pDVD)
        return EngineKind::Dvd;
    return m_pMedia ? EngineKind::File : EngineKind::None;
}

void CLumetraDlg::RunPlayerCommand(const InputCommand& command)
{
    if (m_bTornDown)
        return;
    switch (command.command)
    {
    case PlayerCommand::CtrlDown: m_bCtrlDown = true; break;
    // Playback
    case PlayerCommand::TogglePlayPause: OnWiedergabeWiedergabePause(); break;
    case PlayerCommand::StartPlayback: StartPlayback(); break;
    case PlayerCommand::PausePlayback: PausePlayback(); break;
    case PlayerCommand::Stop: StopPlayback(false); break;
    case PlayerCommand::JumpToMarkStart: OnWiedergabeSpringezumarkierungsvideoanfang(); break;
    case PlayerCommand::JumpToMarkEnd: OnWiedergabeSpringezumarkierungsvideoende(); break;
    case PlayerCommand::JumpToLastPosition: OnWiedergabeSpringeletztestelle(); break;
    case PlayerCommand::OpenPlaylistItem: OpenPlaylistItem(static_cast<unsigned int>(command.nArgument)); break;
    // DVD navigator
    case PlayerCommand::DvdActivateButton:
        if (m_pDVD)
            m_pDVD->ActivateButton();
        break;
    case PlayerCommand::DvdSelectButton:
        if (m_pDVD)
            m_pDVD->SelectRelativeButton(static_cast<DVD_RELATIVE_BUTTON>(command.nArgument));
        break;
    case PlayerCommand::DvdNextChapter:
        if (m_pDVD)
            m_pDVD->PlayNextChapter();
        break;
    case PlayerCommand::DvdPreviousChapter:
        if (m_pDVD)
            m_pDVD->PlayPrevChapter();
        break;
    // Window
    case PlayerCommand::CompactView: OnAnsichtVideopur(); break;
    case PlayerCommand::AlwaysOnTop: OnAnsichtImmeroben(); break;
    case PlayerCommand::ToggleFullScreen: ToggleFullScreen(); break;
    case PlayerCommand::LeaveFullScreen: LeaveFullScreen(); break;
    case PlayerCommand::TitleBar: OnAnsichtTitlebar(); break;
    case PlayerCommand::MenuBar: OnAnsichtMenubar(); break;
    case PlayerCommand::PositionBar: OnAnsichtPositionsbar(); break;
    case PlayerCommand::ToolBar: OnAnsichtToolbar(); break;
    case PlayerCommand::StatusBar: OnAnsichtStatusbar(); break;
    case PlayerCommand::ContextMenu: ShowContextMenu(); break;
    case PlayerCommand::Quit: EndDialog(0); break;
    // Remote control
    case PlayerCommand::CloseMedia: OnDateiSchliessen(); break;
    case PlayerCommand::ShowPlaylistWindow: ShowPlaylistWindow(true); break;
    case PlayerCommand::HidePlaylistWindow: ShowPlaylistWindow(false); break;
    // Playlist
    case PlayerCommand::OpenFiles: OnDateiOffnen(); break;
    case PlayerCommand::PlaylistNextTitle: OnPlaylistNaechstertitel(); break;
    case PlayerCommand::PlaylistPreviousTitle: OnPlaylistVorherigertitel(); break;
    case PlayerCommand::TogglePlaylistWindow: TogglePlaylistWindow(); break;
    case PlayerCommand::NextChapterOrTitle:
        if (m_pDVD)
            m_pDVD->PlayNextChapter();
        else
            OnPlaylistNaechstertitel();
        break;
    case PlayerCommand::PreviousChapterOrTitle:
        if (m_pDVD)
            m_pDVD->PlayPrevChapter();
        else
            OnPlaylistVorherigertitel();
        break;
    // Commands whose handlers the player does not have yet do nothing.
    default: break;
    }
}
