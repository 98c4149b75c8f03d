#pragma once

#include "core/Settings.h"
#include "player/LumetraApp.h"
#include "player/LumetraDlg.h"
#include "resources/resource.h"
#include "tests/engines/FakeMedia.h"
#include "tests/support/ScratchRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The real main window, created modeless on the test desktop with the given
// settings and no command line or language, and an engine that can be handed
// to it. Creating and destroying the window costs seconds under Wine, so each
// test does as much as it can with one window.
class MainWindowFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (dlg)
        {
            dlg->m_pMedia = nullptr;
            media.reset();
            dlg->DestroyWindow();
            dlg.reset();
        }
    }

    // Settings to change before the window is created go between the
    // fixture's construction and this call.
    void OpenWindow()
    {
        CLumetraApp::RegisterMainWindowClass();
        dlg = std::make_unique<CLumetraDlg>(nullptr, nullptr, &settings);
        ASSERT_TRUE(dlg->Create(IDD_LUMETRA_DIALOG));
        Pump();
    }

    // An engine with a video of the given source size, handed to the window
    // the way opening media does, with the video window over the video area.
    void OpenMedia(int nWidth, int nHeight)
    {
        media = std::make_unique<FakeMedia>(dlg->m_hWnd, &settings, dlg->GetVideoRect());
        media->nNativeWidth = nWidth;
        media->nNativeHeight = nHeight;
        media->RefreshSourceVideoSize();
        media->CreateVideoWindow();
        ShowWindow(g_hVideoWnd, SW_SHOWNORMAL);
        dlg->m_pMedia = media.get();
        dlg->ResizeToVideoSize(nWidth, nHeight);
        Pump();
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    void Command(UINT nCommand)
    {
        dlg->SendMessage(WM_COMMAND, nCommand);
        Pump();
    }

    SIZE ClientSize() const
    {
        RECT rc = {};
        dlg->GetClientRect(&rc);
        return {rc.right, rc.bottom};
    }

    SIZE WindowSize() const
    {
        RECT rc = {};
        dlg->GetWindowRect(&rc);
        return {rc.right - rc.left, rc.bottom - rc.top};
    }

    // A child's rectangle in the main window's client coordinates.
    RECT ClientRectOf(HWND hChild) const
    {
        RECT rc = {};
        GetWindowRect(hChild, &rc);
        MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    static int HeightOf(HWND hWnd)
    {
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        return rc.bottom - rc.top;
    }

    UINT MenuBarState(UINT nCommand) const { return GetMenuState(dlg->m_pMenuBar, nCommand, MF_BYCOMMAND); }

    UINT ContextMenuState(UINT nCommand) const
    {
        return GetMenuState(dlg->m_ContextMenu.GetSubMenu(0), nCommand, MF_BYCOMMAND);
    }

    static std::string Str(const RECT& rc)
    {
        return "{" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " + std::to_string(rc.right) + ", " +
               std::to_string(rc.bottom) + "}";
    }

    CScratchRegistry registry;
    VideoWindowState videoState;
    CSettings settings{FALSE};
    std::unique_ptr<CLumetraDlg> dlg;
    std::unique_ptr<FakeMedia> media;
};
