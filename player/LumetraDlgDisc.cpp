/*
 * Opens DVDs and disc folders in the player dialog and keeps its DVD stream sub-menus in step with
 * the disc. A folder is read under a time limit and then opened as a DVD (the folder itself or its
 * VIDEO_TS sub-folder) or turned into a playlist of its media files. OpenDvd closes what was open,
 * installs the new engine in three engine members, enables menus and buttons, then starts
 * playback. After that start it checks the engine generation to tell whether the disc was
 * replaced. The stream menus are built from the kStreamMenus table, whose menu handles are reached
 * through member pointers, and their check marks are refreshed from the engine.
 */
#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "core/PopupMenu.h"
#include "core/Settings.h"
#include "engines/DVD.h"
#include "platform/framework/ToolBarCtrl.h"
#include "platform/framework/WinApp.h"
#include "player/DiscDrives.h"
#include "player/DiscFolder.h"
#include "player/MediaCommands.h"
#include "player/StatusBarParts.h"
#include "resources/resource.h"

#include <algorithm>
#include <iterator>

namespace
{

// Clock timer period for OpenDvd: four ticks per second.
const UINT kClockIntervalMs = 250;

// Commands of open media that a DVD leaves to the disc's permitted
// operations (the forward speeds) or does not offer at first (Save as).
const UINT kDvdCommandsLeftToTheDisc[] = {IDM_FILE_SAVE_AS, IDM_PLAYSPEED_PLAYSLOWFORWARDS,
                                          IDM_PLAYSPEED_PLAYFASTFORWARDS};

// OpenDvd uses this to leave these commands as they are while it enables the other open-media
// commands; ApplyValidUserOperations later grays or enables the forward speeds from the disc's
// permitted operations.
bool IsLeftToTheDisc(UINT nCommand)
{
    return std::find(std::begin(kDvdCommandsLeftToTheDisc), std::end(kDvdCommandsLeftToTheDisc), nCommand) !=
           std::end(kDvdCommandsLeftToTheDisc);
}

// Tool-bar buttons OpenDvd enables for every disc it sets up, with or without video.
const UINT kDvdButtons[] = {
    IDTBB_PLAY,         IDTBB_PAUSE,      IDTBB_STOP, IDTBB_PREVTRACKCHAPTER, IDTBB_NEXTTRACKCHAPTER,
    IDTBB_FASTBACKWARD, IDTBB_FASTFORWARD};

// The DVD stream sub-menus: kind, registered name and the prohibited-operation
// flag that empties it.
struct StreamMenu
{
    int nKind;
    const wchar_t* pszName;
    ULONG nProhibitedFlag;
    // Member pointer to the dialog's handle for this sub-menu, read as this->*pMenu so one loop
    // can serve all four entries.
    HMENU CLumetraDlg::*pMenu;
};
const StreamMenu kStreamMenus[] = {
    {STREAM_KIND_CHAPTERS, L"IDM_WIEDERGABE_STREAMS_CHAPTER", UOP_FLAG_Play_Chapter,
     &CLumetraDlg::m_pStreamsChapterMenu},
    {STREAM_KIND_AUDIO, L"IDM_WIEDERGABE_STREAMS_AUDIO", UOP_FLAG_Select_Audio_Stream,
     &CLumetraDlg::m_pStreamsAudioMenu},
    {STREAM_KIND_SUBPICTURE, L"IDM_WIEDERGABE_STREAMS_SUBTITLE", UOP_FLAG_Select_SubPic_Stream,
     &CLumetraDlg::m_pStreamsSubtitleMenu},
    {STREAM_KIND_ANGLES, L"IDM_WIEDERGABE_STREAMS_ANGLE", UOP_FLAG_Select_Angle, &CLumetraDlg::m_pStreamsAngleMenu},
};
// Cap on items per stream kind. With StreamCommand giving each kind a block a thousand ids wide,
// it keeps one kind's ids from running into the next kind's.
const int kMaxStreamItems = 600;
// The subtitle sub-menu keeps its off item and the separator after it.
const int kFixedSubtitleItems = 2;

// Each kind owns a block of 1000 ids above kFirstFilterCommand; e.g. kind 2 and index 5 give
// kFirstFilterCommand + 2005.
UINT StreamCommand(int nKind, int nIndex)
{
    return kFirstFilterCommand + static_cast<UINT>(nKind * 1000 + nIndex);
}

// Deletes from the last position down to nFirst so the positions still to be deleted do not shift;
// e.g. five items with nFirst 2 remove positions 4, 3 and 2. A null menu, or one with no more than
// nFirst items, is left as it is.
void DeleteMenuItemsFrom(HMENU hMenu, int nFirst)
{
    if (!hMenu)
        return;
    for (int nPos = ::GetMenuItemCount(hMenu) - 1; nPos >= nFirst; --nPos)
        ::DeleteMenu(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
}

} // namespace

void CLumetraDlg::OnDvdOpenfolder()
{
    // When no language table is loaded, the browse dialog gets an empty title.
    const CString strTitle = m_pLanguage ? m_pLanguage->Code(L"SELECTVIDEOTSDIR") : CString();
    CString strPath;
    // Opens only when the browser reports a choice and IsFolder accepts the chosen path.
    if (m_pfnBrowseForFolder(m_hWnd, strTitle, strPath) && IsFolder(strPath))
        OpenDiscFolder(strPath);
}

// A folder that gives no answer in time is opened as one that holds
// nothing: the playlist and the media stay.
void CLumetraDlg::OpenDiscFolder(CString strFolder)
{
    if (strFolder.IsEmpty())
        return;
    if (strFolder.Right(1) != L"\\")
        strFolder += L"\\";

    const std::optional<DiscFolderContent> content = ReadFolder(strFolder);
    if (!content)
        return;
    switch (content->kind)
    {
    case DiscFolderKind::DvdVideoSubfolder:
        OpenDvd(strFolder + L"VIDEO_TS");
        return;
    case DiscFolderKind::DvdVideo:
        OpenDvd(strFolder);
        return;
    case DiscFolderKind::Media:
        break;
    }
    // The media paths are copied into a list, the form CreatePlaylist takes.
    std::list<CString> paths(content->media.begin(), content->media.end());
    CreatePlaylist(paths);
}

std::optional<DiscFolderContent> CLumetraDlg::ReadFolder(const CString& strFolder)
{
    // The extension list is taken here and captured by value along with the folder, so the lambda
    // holds no reference to the dialog. AskDisk is given DiskLook::kListingMs as its time.
    const std::vector<CString> extensions = DiscFolderMediaTypes(m_pSettings->m_pFileAssocs);
    return AskDisk<DiscFolderContent>(strFolder, DiskLook::kListingMs,
                                      [strFolder, extensions] { return ReadDiscFolder(strFolder, extensions); });
}

CString CLumetraDlg::GetMediaDisplayName(CString strPath)
{
    CDriveSystem drives;
    return GetDiscDisplayName(strPath, drives);
}

void CLumetraDlg::OpenDvd(CString strPath)
{
    // Nothing opens once the main window has been torn down.
    if (m_bTornDown)
        return;
    // The previous medium's title, status texts, menus and playlist are cleared, and it is closed,
    // before the new engine is created.
    SetWindowText(m_strAppTitle);
    ClearMediaStatusTexts();
    ResetMediaMenus();
    ClearPlaylist();
    CloseMedia(false);

    m_strMediaName = GetMediaDisplayName(strPath);
    m_strTitleSuffix = L" - " + m_strMediaName;
    m_strSourcePath = strPath;

    CDVD* pDvd = nullptr;
    {
        CWaitScope wait(*this);
        // The wait scope lasts only for the engine's creation.
        pDvd = m_pfnCreateDvdEngine(MakeEngineParams(strPath));
    }
    // The generation moves on as this engine is installed. nGeneration keeps the new value so
    // later checks can tell whether a message served during StartPlayback closed or replaced this
    // disc.
    ++m_nEngineGeneration;
    // The one engine object is reached through all three members.
    m_pDVD = pDvd;
    m_pMedia = pDvd;
    m_pDirectShow = pDvd;
    const unsigned int nGeneration = m_nEngineGeneration;
    if (pDvd->HasRenderFailed())
    {
        // A failed render closes the new engine at once, and nothing else is set up.
        CloseMedia(true);
        return;
    }

    m_bSubtitlesOn = m_pSettings->m_bEnableSubtitlesByDefault != 0;
    ReadPlayState(pDvd);
    pDvd->SetVolume(m_pSettings->m_nVolume);
    pDvd->SetBalance(m_pSettings->m_nBalance);

    const bool bHasVideo = pDvd->HasVideo();
    if (bHasVideo)
        ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX, SWP_FRAMECHANGED);
    else
        EnterIdleState();

    SetUpPositionSlider();
    for (UINT nCommand : kOpenMediaCommands)
    {
        if (!IsLeftToTheDisc(nCommand))
            EnableMenuItemBoth(MF_ENABLED, nCommand);
    }
    // With or without a picture: the engine decides whether there is one to save.
    EnableMenuItemBoth(MF_ENABLED, IDM_VIDEO_SCREENSHOT);
    CheckMenuItemBoth(MF_CHECKED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
    for (UINT nButton : kDvdButtons)
        SetToolBarButtonEnabled(nButton, true);

    pDvd->SetVideoZoomMode(ZOOM_OWN_SIZE);
    pDvd->UpdateVideoLayout(-1, -1);

    ShowMediaStatusTexts(bHasVideo);

    if (bHasVideo)
    {
        FitWindowToMedia(m_pSettings->m_bKeepWindowSize != 0);
        EnableMenuItemBoth(MF_ENABLED, IDM_ANSICHT_ORIGINAL);
        EnableMenuItemBoth(MF_ENABLED, IDM_ANSICHT_VOLLBILD);
        EnableMenuItemBoth(MF_ENABLED, IDM_ANSICHT_MAXIMIEREN);
        SetToolBarButtonEnabled(IDTBB_SCREENSHOT, true);
        SetToolBarButtonEnabled(IDTBB_CLIPPING, true);
    }
    else
    {
        EnableMenuItemBoth(MF_GRAYED, IDM_ANSICHT_ORIGINAL);
        EnableMenuItemBoth(MF_GRAYED, IDM_ANSICHT_VOLLBILD);
    }

    // The subtitle stream follows the off item checked above, read back from the menu bar.
    pDvd->SelectStream(IsMenuBarItemChecked(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF) ? SUBPICTURE_OFF : SUBPICTURE_ON,
                       STREAM_KIND_SUBPICTURE);
    LayoutControlRow();

    // The DirectShow filter popup is enabled only when at least one filter was added to the menu.
    if (m_pFilterMenu && pDvd->FillFilterList(m_pFilterMenu, FILTER_LIST_MENU) > 0 && m_pPopupMenus)
        m_pPopupMenus->EnablePopup(L"IDM_EXTRAS_DSFILTER", true);

    // Starting may serve messages, which may close or replace the disc.
    StartPlayback();
    // Pausing and the rest of the setup happen only while this disc's engine is still the current
    // one.
    if (IsEngineUnchanged(nGeneration) && !m_pSettings->m_bStartMediaAutomatically)
        PausePlayback();
    if (!IsEngineUnchanged(nGeneration))
        return;

    if (m_pToolBar)
        m_pToolBar->SendMessage(TB_AUTOSIZE);
    KillTimer(ID_Clock_Timer);
    SetTimer(ID_Clock_Timer, kClockIntervalMs);
}

void CLumetraDlg::CreateDvdStreamMenus()
{
    // Empties the four sub-menus, keeping the subtitle menu's fixed items, and empties the whole
    // streams menu before refilling.
    for (const StreamMenu& menu : kStreamMenus)
        DeleteMenuItemsFrom(this->*menu.pMenu, menu.nKind == STREAM_KIND_SUBPICTURE ? kFixedSubtitleItems : 0);
    DeleteMenuItemsFrom(m_pStreamsMenu, 0);

    for (const StreamMenu& menu : kStreamMenus)
    {
        // A kind the disc currently forbids gets no items, and its popup is disabled.
        const bool bProhibited = (m_pDVD->GetCurrentUOPS() & menu.nProhibitedFlag) != 0;
        const int nCount = bProhibited ? 0 : m_pMedia->GetStreamCount(menu.nKind);
        for (int nIndex = 0; nIndex < nCount && nIndex < kMaxStreamItems; ++nIndex)
        {
            BOOL bCurrent = FALSE;
            int nKind = menu.nKind;
            CString strName;
            // nKind goes in as this menu's kind, but the item id is always built from menu.nKind.
            m_pMedia->GetStreamInfo(nIndex, nullptr, &bCurrent, &nKind, &strName, nullptr);
            ::AppendMenuW(this->*menu.pMenu, MF_STRING | (bCurrent ? MF_CHECKED : MF_UNCHECKED),
                          StreamCommand(menu.nKind, nIndex), strName);
        }
        // The popup's enabled state follows the full stream count, even when the items stop at
        // kMaxStreamItems.
        if (m_pPopupMenus)
            m_pPopupMenus->EnablePopup(menu.pszName, nCount != 0);
    }
}

void CLumetraDlg::UpdateStreamMenuChecks()
{
    // Called when the streams or chapter popup is selected. Unlike CreateDvdStreamMenus, it
    // ignores forbidden operations and the item cap, and it enables every item it touches.
    if (!m_pMedia || !m_pDVD)
        return;
    for (const StreamMenu& menu : kStreamMenus)
    {
        const int nCount = m_pMedia->GetStreamCount(menu.nKind);
        for (int nIndex = 0; nIndex < nCount; ++nIndex)
        {
            BOOL bCurrent = FALSE;
            int nKind = menu.nKind;
            CString strName;
            m_pMedia->GetStreamInfo(nIndex, nullptr, &bCurrent, &nKind, &strName, nullptr);
            const UINT nCommand = StreamCommand(menu.nKind, nIndex);
            CheckMenuItemBoth(bCurrent ? MF_CHECKED : MF_UNCHECKED, nCommand);
            EnableMenuItemBoth(MF_ENABLED, nCommand);
        }
    }
}
