/*
 * Maps every PlayerCommand to one row of a static table holding its menu id, tool-bar button id,
 * the state it needs and its handler, and runs commands through that table. RunPlayerCommand takes
 * an InputCommand carrying a command value and an argument. RunCommandId takes a menu or tool-bar
 * id. Both look up the row, drop the command after teardown or when CommandApplies finds the
 * needed media, video or disc navigator absent, and otherwise call the handler.
 * ToolBarButtonCommand turns a button id into its command. The handlers at the end belong to rows
 * with neither a menu nor a button id.
 */
#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/DVD.h"
#include "engines/Media.h"
#include "engines/VolumeUnits.h"
#include "resources/resource.h"

#include <iterator>

// The plain pointer is tried first, so nArgument reaches only handlers that take an int. With
// neither pointer set, as in the None row, nothing runs.
void CLumetraDlg::CommandHandler::Run(CLumetraDlg& dlg, int nArgument) const
{
    if (m_pfnPlain)
        (dlg.*m_pfnPlain)();
    else if (m_pfnWithArgument)
        (dlg.*m_pfnWithArgument)(nArgument);
}

// Returns the static table and writes its length through pnCount, which must not be null. The
// array has static storage, so the pointer stays valid for the whole program and callers never
// free it.
const CLumetraDlg::CommandRow* CLumetraDlg::CommandRows(size_t* pnCount)
{
    using C = PlayerCommand;
    using N = CommandNeeds;
    using D = CLumetraDlg;
    // command, menu id, tool-bar button, applies with, handler
    static constexpr CommandRow kRows[] = {
        {C::None, 0, 0, N::Nothing, {}},
        {C::CtrlDown, 0, 0, N::Nothing, &D::SetCtrlDown},
        // Playback
        {C::TogglePlayPause, IDM_WIEDERGABE_WIEDERGABE_PAUSE, 0, N::Media, &D::OnWiedergabeWiedergabePause},
        {C::StartPlayback, 0, IDTBB_PLAY, N::Media, &D::StartPlayback},
        {C::PausePlayback, 0, IDTBB_PAUSE, N::Media, &D::PausePlayback},
        {C::Stop, IDM_WIEDERGABE_STOPP, IDTBB_STOP, N::Media, &D::OnWiedergabeStopp},
        {C::JumpToMarkStart, IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOANFANG, 0, N::Media,
         &D::OnWiedergabeSpringezumarkierungsvideoanfang},
        {C::JumpToMarkEnd, IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOENDE, 0, N::Media,
         &D::OnWiedergabeSpringezumarkierungsvideoende},
        {C::JumpToLastPosition, IDM_WIEDERGABE_SPRINGELETZTESTELLE, IDTBB_JUMPLASTPOSITION, N::Media,
         &D::OnWiedergabeSpringeletztestelle},
        {C::SeekSteps, 0, 0, N::Media, &D::SeekSteps},
        {C::SlowForwards, IDM_PLAYSPEED_PLAYSLOWFORWARDS, 0, N::Media, &D::OnPlayspeedPlayslowforwards},
        {C::NormalSpeed, IDM_WIEDERGABE_NORMAL, 0, N::Media, &D::OnWiedergabeNormal},
        {C::FastForwards, IDM_PLAYSPEED_PLAYFASTFORWARDS, IDTBB_FASTFORWARD, N::Media, &D::OnPlayspeedPlayfastforwards},
        {C::FastBackwards, IDM_PLAYSPEED_PLAYFASTBACKWARDS, IDTBB_FASTBACKWARD, N::Media,
         &D::OnPlayspeedPlayfastbackwards},
        {C::ResetMarks, IDM_WIEDERGABE_ALLESMARKIEREN, 0, N::Media, &D::OnWiedergabeAllesmarkieren},
        {C::SetMarkStart, IDM_WIEDERGABE_MARKIERUNGSANFANGSETZEN, 0, N::Media, &D::OnWiedergabeMarkierungsanfangsetzen},
        {C::SetMarkEnd, IDM_WIEDERGABE_MARKIERUNGSENDESETZEN, 0, N::Media, &D::OnWiedergabeMarkierungsendesetzen},
        {C::EndlessLoop, IDM_WIEDERGABE_ENDLOSSCHLEIFE, IDTBB_LOOP, N::Nothing, &D::OnWiedergabeEndlosschleife},
        {C::ShutdownAfterPlayback, IDM_WIEDERGABE_SHUTDOWN, IDTBB_SHUTDOWN, N::Nothing, &D::OnWiedergabeShutdown},
        // Files, playlist, chapters
        {C::OpenFiles, IDM_DATEI_OEFFNEN, IDTBB_OPEN, N::Nothing, &D::OnDateiOffnen},
        {C::OpenPlaylistItem, 0, 0, N::Nothing, &D::OpenPlaylistItemAt},
        {C::PreviousChapterOrTitle, 0, IDTBB_PREVTRACKCHAPTER, N::Nothing, &D::PreviousChapterOrTitle},
        {C::NextChapterOrTitle, 0, IDTBB_NEXTTRACKCHAPTER, N::Nothing, &D::NextChapterOrTitle},
        {C::PlaylistNextTitle, IDM_PLAYLIST_NAECHSTERTITEL, 0, N::Nothing, &D::OnPlaylistNaechstertitel},
        {C::PlaylistPreviousTitle, IDM_PLAYLIST_VORHERIGERTITEL, 0, N::Nothing, &D::OnPlaylistVorherigertitel},
        {C::TogglePlaylistWindow, 0, IDTBB_PLAYLIST, N::Nothing, &D::TogglePlaylistWindow},
        // DVD navigator
        {C::DvdActivateButton, 0, 0, N::Dvd, &D::ActivateDvdButton},
        {C::DvdSelectButton, 0, 0, N::Dvd, &D::SelectDvdButton},
        {C::DvdNextChapter, IDM_NAVIGATION_PLAYNEXTCHAPTER, 0, N::Dvd, &D::OnNavigationPlaynextchapter},
        {C::DvdPreviousChapter, IDM_NAVIGATION_PLAYPREVIOUSCHAPTER, 0, N::Dvd, &D::OnNavigationPlaypreviouschapter},
        {C::Resume, IDM_NAVIGATION_RESUME, IDTBB_RESUME, N::Dvd, &D::OnNavigationResume},
        {C::RootMenu, IDM_NAVIGATION_SHOWROOTMENU, IDTBB_ROOTMENU, N::Dvd, &D::OnNavigationShowrootmenu},
        // Video
        {C::ZoomWider, IDM_VIDEO_VERGROESSERN_LINKSRECHTS, 0, N::Video, &D::OnVideoVergroessernLinksrechts},
        {C::ZoomNarrower, IDM_VIDEO_VERKLEINERN_LINKSRECHTS, 0, N::Video, &D::OnVideoVerkleinernLinksrechts},
        {C::ZoomTaller, IDM_VIDEO_VERGROESSERN_OBENUNTEN, 0, N::Video, &D::OnVideoVergroessernObenunten},
        {C::ZoomShorter, IDM_VIDEO_VERKLEINERN_OBENUNTEN, 0, N::Video, &D::OnVideoVerkleinernObenunten},
        {C::AspectRatio, IDM_VIDEO_ASPECTRATIO, 0, N::Video, &D::OnVideoAspectratio},
        {C::MediaProperties, IDM_VIDEO_EIGENSCHAFTEN, 0, N::Media, &D::OnVideoEigenschaften},
        {C::ToggleClipping, IDM_VIDEO_TOGGLECLIPPINGFULL, IDTBB_CLIPPING, N::Video, &D::OnVideoToggleclippingfull},
        {C::VideoReset, IDM_VIDEO_RESET, 0, N::Video, &D::OnVideoReset},
        {C::Screenshot, IDM_VIDEO_SCREENSHOT, IDTBB_SCREENSHOT, N::Video, &D::OnVideoScreenshot},
        // Audio
        {C::ToggleMute, IDM_AUDIO_STUMM, IDTBB_MUTE, N::Nothing, &D::OnAudioStumm},
        {C::FullVolume, 0, 0, N::Nothing, &D::SetFullVolume},
        {C::Louder, IDM_AUDIO_LAUTER, 0, N::Nothing, &D::OnAudioLauter},
        {C::Quieter, IDM_AUDIO_LEISER, 0, N::Nothing, &D::OnAudioLeiser},
        // Window
        {C::CompactView, IDM_ANSICHT_VIDEOPUR, 0, N::Nothing, &D::OnAnsichtVideopur},
        {C::AlwaysOnTop, IDM_ANSICHT_IMMEROBEN, IDTBB_ONTOP, N::Nothing, &D::OnAnsichtImmeroben},
        {C::ToggleFullScreen, IDM_ANSICHT_VOLLBILD, IDTBB_VOLLBILD, N::Video, &D::OnAnsichtVollbild},
        {C::LeaveFullScreen, 0, 0, N::Nothing, &D::LeaveFullScreen},
        {C::TitleBar, IDM_ANSICHT_TITLEBAR, 0, N::Nothing, &D::OnAnsichtTitlebar},
        {C::MenuBar, IDM_ANSICHT_MENUBAR, 0, N::Nothing, &D::OnAnsichtMenubar},
        {C::PositionBar, IDM_ANSICHT_POSITIONSBAR, 0, N::Nothing, &D::OnAnsichtPositionsbar},
        {C::ToolBar, IDM_ANSICHT_TOOLBAR, 0, N::Nothing, &D::OnAnsichtToolbar},
        {C::StatusBar, IDM_ANSICHT_STATUSBAR, 0, N::Nothing, &D::OnAnsichtStatusbar},
        {C::ContextMenu, 0, 0, N::Nothing, &D::ShowContextMenu},
        {C::Quit, IDM_DATEI_BEENDEN, IDTBB_QUIT, N::Nothing, &D::OnDateiBeenden},
        // Commands of the menus only
        {C::CloseMedia, IDM_DATEI_SCHLIESSEN, 0, N::Nothing, &D::OnDateiSchliessen},
        {C::MaximizeWindow, IDM_ANSICHT_MAXIMIEREN, 0, N::Nothing, &D::OnAnsichtMaximieren},
        {C::MinimizeWindow, IDM_ANSICHT_MINIMIEREN, 0, N::Nothing, &D::OnAnsichtMinimieren},
        {C::RestoreWindow, IDM_ANSICHT_WIEDERHERSTELLEN, 0, N::Nothing, &D::OnAnsichtWiederherstellen},
        {C::VideoOwnSize, IDM_ANSICHT_ORIGINAL, 0, N::Nothing, &D::OnAnsichtOriginal},
        {C::ZoomFit, IDM_VIDEO_FILLSCREENWITHOUTCLIPPING, 0, N::Media, &D::OnVideoFillscreenwithoutclipping},
        {C::ZoomFill, IDM_VIDEO_FILLSCREEN, 0, N::Media, &D::OnVideoFillscreen},
        {C::SlowBackwards, IDM_PLAYSPEED_PLAYSLOWBACKWARDS, 0, N::Media, &D::OnPlayspeedPlayslowbackwards},
        {C::SeekBackward, IDM_WIEDERGABE_SCHNELLESZURUECKSPULEN, 0, N::Media, &D::OnWiedergabeSchnelleszurueckspulen},
        {C::SeekForward, IDM_WIEDERGABE_SCHNELLESVORSPULEN, 0, N::Media, &D::OnWiedergabeSchnellesvorspulen},
        {C::DvdReplayChapter, IDM_NAVIGATION_REPLAYCHAPTER, 0, N::Dvd, &D::OnNavigationReplaychapter},
        {C::DvdReturnFromSubmenu, IDM_NAVIGATION_RETURNFROMSUBMENU, 0, N::Dvd, &D::OnNavigationReturnfromsubmenu},
        {C::DvdTitleMenu, IDM_NAVIGATION_SHOWTOPMENU, 0, N::Dvd, &D::OnNavigationShowtopmenu},
        {C::DvdSubpictureMenu, IDM_NAVIGATION_SHOWSUBPICTUREMENU, 0, N::Dvd, &D::OnNavigationShowsubpicturemenu},
        {C::DvdAudioMenu, IDM_NAVIGATION_SHOWAUDIOMENU, 0, N::Dvd, &D::OnNavigationShowaudiomenu},
        {C::DvdAngleMenu, IDM_NAVIGATION_SHOWANGLEMENU, 0, N::Dvd, &D::OnNavigationShowanglemenu},
        {C::DvdChapterMenu, IDM_NAVIGATION_SHOWCHAPTERMENU, 0, N::Dvd, &D::OnNavigationShowchaptermenu},
        {C::AudioSettings, IDM_AUDIO_SETTINGS, 0, N::Nothing, &D::OnAudioSettings},
        {C::AudioTrack, IDM_AUDIO_AUDIOTRACKOEFFNEN, 0, N::Nothing, &D::OnAudioAudiotrackoeffnen},
        {C::About, IDM_HILFE_INFO, 0, N::Nothing, &D::OnHilfeInfo},
        {C::PlaylistOpen, IDM_PLAYLIST_OEFFNEN, 0, N::Nothing, &D::OnPlaylistOeffnen},
        {C::PlaylistEditor, IDM_PLAYLIST_EDITOR, 0, N::Nothing, &D::OnPlaylistEditor},
        {C::PlaylistSave, IDM_PLAYLIST_SPEICHERN, 0, N::Nothing, &D::OnPlaylistSpeichern},
        {C::PlaylistSaveAs, IDM_PLAYLIST_SPEICHERNUNTER, 0, N::Nothing, &D::OnPlaylistSpeichernunter},
        {C::PlaylistFirstTitle, IDM_PLAYLIST_ERSTERTITEL, 0, N::Nothing, &D::OnPlaylistErstertitel},
        {C::PlaylistLastTitle, IDM_PLAYLIST_LETZTERTITEL, 0, N::Nothing, &D::OnPlaylistLetztertitel},
        {C::PlaylistShuffle, IDM_PLAYLIST_SHUFFLE, 0, N::Nothing, &D::OnPlaylistShuffle},
        {C::OpenStream, IDM_FILE_STREAMING, 0, N::Nothing, &D::OnFileStreaming},
        {C::SaveMediaAs, IDM_FILE_SAVE_AS, 0, N::Nothing, &D::OnFileSaveAs},
        {C::Settings, IDM_DATEI_EINSTELLUNGEN, 0, N::Nothing, &D::OnDateiEinstellungen},
        {C::Donate, IDM_DONATE_DONATE, 0, N::Nothing, &D::OnDonateDonate},
        {C::HidePlaylistWindow, 0, 0, N::Nothing, &D::HidePlaylistWindow},
        {C::OpenDiscFolder, IDM_DVD_OPENFOLDER, 0, N::Nothing, &D::OnDvdOpenfolder},
        {C::Update, IDM_HILFE_UPDATE, 0, N::Nothing, &D::OnHilfeUpdate},
    };
    // Row i is the command of value i: a row missing or out of place fails here.
    static_assert(std::size(kRows) == static_cast<size_t>(C::Count), "one row per command");
    // The size check above passes when two rows are swapped; this loop, evaluated at compile time,
    // catches that case, so GetCommandRow may index by command value without searching.
    static_assert(
        [] {
            for (size_t i = 0; i < std::size(kRows); ++i)
            {
                if (kRows[i].command != static_cast<C>(i))
                    return false;
            }
            return true;
        }(),
        "rows in the order of PlayerCommand");
    *pnCount = std::size(kRows);
    // Callers walk the rows only up to the count written above.
    return kRows;
}

// Finds the row by direct index, which the order check in CommandRows makes correct. A value at or
// past the row count falls back to row 0, the None row, which has no handler.
const CLumetraDlg::CommandRow& CLumetraDlg::GetCommandRow(PlayerCommand command)
{
    size_t nCount = 0;
    const CommandRow* pRows = CommandRows(&nCount);
    // A negative value, if one were cast in, would wrap to a huge size_t and also land on row 0.
    const size_t nIndex = static_cast<size_t>(command);
    return pRows[nIndex < nCount ? nIndex : 0];
}

// Linear search over both id columns; the first row matching in either column wins. Id 0 is
// rejected up front because rows without a menu item or button carry 0 there, and 0 would match
// the None row.
const CLumetraDlg::CommandRow* CLumetraDlg::FindCommandById(UINT nId)
{
    if (nId == 0)
        return nullptr;
    size_t nCount = 0;
    const CommandRow* pRows = CommandRows(&nCount);
    for (size_t i = 0; i < nCount; ++i)
    {
        if (pRows[i].nMenuId == nId || pRows[i].nToolBarId == nId)
            return &pRows[i];
    }
    return nullptr;
}

// A menu id that happens to be passed yields an empty InputCommand, because the row found must
// carry nId as its button id. For example, IDM_WIEDERGABE_STOPP finds the Stop row, but that row's
// button id is IDTBB_STOP, so the result is empty.
InputCommand ToolBarButtonCommand(UINT nId)
{
    const CLumetraDlg::CommandRow* pRow = CLumetraDlg::FindCommandById(nId);
    if (!pRow || pRow->nToolBarId != nId)
        return {};
    // Only the command is set; nArgument keeps its default.
    return {pRow->command};
}

// Tells whether the current state allows a row to run. Video needs media that reports HasVideo;
// Dvd checks only the navigator pointer and not m_pMedia.
bool CLumetraDlg::CommandApplies(CommandNeeds needs) const
{
    switch (needs)
    {
    case CommandNeeds::Nothing:
        return true;
    case CommandNeeds::Media:
        return m_pMedia != nullptr;
    case CommandNeeds::Video:
        return m_pMedia && m_pMedia->HasVideo();
    case CommandNeeds::Dvd:
        return m_pDVD != nullptr;
    }
    // Reached only for a value outside the four enumerators handled above.
    return false;
}

// A command whose needs are not met is dropped silently. A row without a handler is traced and
// dropped.
void CLumetraDlg::RunPlayerCommand(const InputCommand& command)
{
    // What the teardown deleted must not be reached by a command still queued.
    if (command.command == PlayerCommand::None || m_bTornDown)
        return;
    const CommandRow& row = GetCommandRow(command.command);
    // The None row has an empty handler, but None already returned above, so this catches other
    // rows left without a handler.
    if (!row.handler.IsSet())
    {
        CString strLine;
        strLine.Format(L"command %i has no handler yet", static_cast<int>(command.command));
        DebugTrace(strLine);
        return;
    }
    // Handlers in Dvd or Media rows dereference m_pDVD or m_pMedia unchecked, so this test is what
    // keeps them from running on a null pointer.
    if (CommandApplies(row.needs))
        row.handler.Run(*this, command.nArgument);
}

// Returns true whenever the id belongs to a row with a handler, even after teardown or when the
// command does not apply, so the caller treats the id as handled. It returns false only for
// unknown ids or empty rows.
bool CLumetraDlg::RunCommandId(UINT nId)
{
    const CommandRow* pRow = FindCommandById(nId);
    if (!pRow || !pRow->handler.IsSet())
        return false;
    // The teardown test comes after the lookup, so ids of known commands still count as handled
    // while nothing runs.
    if (m_bTornDown)
        return true;
    // Menu and tool-bar clicks carry no argument, so int-taking handlers receive 0 here.
    if (CommandApplies(pRow->needs))
        pRow->handler.Run(*this, 0);
    return true;
}

// Handlers of the commands that only keys and mouse buttons give.

void CLumetraDlg::SetCtrlDown()
{
    // Only sets the flag. OnAudioLeiser and OnAudioLauter read it and pass it to QuieterVolume and
    // LouderVolume.
    m_bCtrlDown = true;
}

// Jumps straight to kVolumeFull and leaves m_nVolumeBeforeMute as it was. ApplyVolume then updates
// slider, menu items and mute button, and updates the engine only when media is open.
void CLumetraDlg::SetFullVolume()
{
    m_pSettings->m_nVolume = kVolumeFull;
    ApplyVolume();
}

// Its row needs Dvd, so m_pDVD is non-null when dispatch reaches here. The result of
// ActivateButton goes straight to PlayDiscIfStopped.
void CLumetraDlg::ActivateDvdButton()
{
    PlayDiscIfStopped(m_pDVD->ActivateButton());
}

void CLumetraDlg::SelectDvdButton(int nRelativeButton)
{
    // The command argument is cast unchecked, so the sender must pass a DVD_RELATIVE_BUTTON value.
    m_pDVD->SelectRelativeButton(static_cast<DVD_RELATIVE_BUTTON>(nRelativeButton));
}

void CLumetraDlg::OpenPlaylistItemAt(int nPosition)
{
    // The argument arrives as int through InputCommand; a negative value wraps to a large unsigned
    // position. This row has no menu or button id, so RunCommandId never reaches it with its fixed
    // argument 0.
    OpenPlaylistItem(static_cast<unsigned int>(nPosition));
}
