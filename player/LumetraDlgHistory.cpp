/*
 * Keeps the resume position and the recent-files list for the open media, both stored under
 * m_strMediaName. A position is saved only for media with video. Jumping back pauses, seeks, then
 * returns the engine to the play state the window shows. Adding or clearing history rebuilds the
 * recent-files menu, which is grayed when it has no entries.
 */
#include "player/LumetraDlg.h"

#include "core/LanguageTables.h"
#include "core/PopupMenu.h"
#include "engines/Media.h"
#include "player/LastPositions.h"
#include "player/RecentFiles.h"

void CLumetraDlg::SaveLastPosition()
{
    if (!m_pMedia || !m_pMedia->HasVideo())
        return;
    CLastPositions::Save(m_strMediaName, m_pMedia->GetCurrentPosition());
}

bool CLumetraDlg::HasLastPosition() const
{
    return CLastPositions::HasPosition(m_strMediaName);
}

void CLumetraDlg::OnWiedergabeSpringeletztestelle()
{
    if (!m_pFFmpeg)
        return;
    const int position = CLastPositions::GetJumpPosition(m_strMediaName);
    // A position of zero or below means there is nothing to jump to, so playback is left
    // untouched.
    if (position <= 0)
        return;

    m_pMedia->Pause();
    m_pMedia->SetPosition(position);
    // Back to the state the window shows; the title stays.
    if (m_nPlayState == MEDIA_STATE_STOPPED)
    {
        m_pMedia->Play();
        m_pMedia->Stop();
    }
    else if (m_nPlayState == MEDIA_STATE_RUNNING)
    {
        m_pMedia->Play();
    }
}

void CLumetraDlg::AddToHistory()
{
    if (CRecentFiles::Add(m_strMediaName, m_strSourcePath))
        BuildHistoryMenu();
}

void CLumetraDlg::ClearHistory()
{
    CRecentFiles::Clear();
    BuildHistoryMenu();
}

void CLumetraDlg::BuildHistoryMenu()
{
    if (!m_pHistoryMenu) // before the menus exist
        return;
    const CString clearText = m_pLanguage ? m_pLanguage->Code(L"DELLIST") : CString();
    // FillMenu returns how many entries it wrote; with none, the recent-files popup is disabled in
    // both menus.
    const bool any = CRecentFiles::FillMenu(m_pHistoryMenu, clearText) > 0;
    m_pPopupMenus->EnablePopup(L"IDM_DATEI_ZULETZTGEOEFFNET", any);
}
