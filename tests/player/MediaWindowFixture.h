/*
 * Gives the main-window tests scripted engines: OpenWindowWithEngines opens the window, then
 * points its file-engine factory and missing-file check at the fixture's EngineLab, so those
 * writes need the window to exist first. Helpers fill the playlist, read its paths back and build
 * the expected window titles; TearDown closes any media before the base teardown.
 */
#pragma once

#include "tests/player/LayoutWindowFixture.h"
#include "tests/player/ScriptedEngines.h"

#include <initializer_list>
#include <string>
#include <vector>

// The main window with scripted engines behind its factory seam.
class MediaWindowFixture : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The window owns the engine it opened.
        if (dlg)
            dlg->CloseMedia(false);
        MainWindowFixture::TearDown();
    }

    void OpenWindowWithEngines()
    {
        OpenWindow();
        dlg->m_pfnCreateFileEngine = &EngineLab::Create;
        dlg->m_pfnIsMissingFile = &EngineLab::IsMissing;
    }

    void SetPlaylist(std::initializer_list<const wchar_t*> paths)
    {
        dlg->m_Playlist.Clear();
        for (const wchar_t* path : paths)
            dlg->m_Playlist.AddEntry(path);
    }

    std::vector<std::wstring> PlaylistPaths() const
    {
        std::vector<std::wstring> paths;
        // Playlist positions run from 1 to GetCount inclusive.
        for (int n = 1; n <= dlg->m_Playlist.GetCount(); ++n)
            paths.push_back(dlg->m_Playlist.GetPath(n).GetString());
        return paths;
    }

    std::wstring Title() const { return dlg->GetWindowText().GetString(); }
    std::wstring MediaTitle(const wchar_t* name, const wchar_t* state) const
    {
        // The state carries its own separator, as in " - PLAY".
        return (dlg->m_strAppTitle + L" - " + name + state).GetString();
    }
    std::wstring IdleTitle() const { return dlg->m_strAppTitle.GetString(); }

    EngineLab lab;
};
