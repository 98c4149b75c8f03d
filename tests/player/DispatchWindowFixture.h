#pragma once

#include "tests/player/FakeDvd.h"
#include "tests/player/LayoutWindowFixture.h"

#include <memory>

// The main window with a fake DVD engine handed to it the way the disc
// opening does: one engine behind all three DVD pointers.
class DispatchWindowFixture : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        if (dlg)
        {
            if (dlg->m_pMedia == dvd.get())
                dlg->m_pMedia = nullptr;
            dlg->m_pDirectShow = nullptr;
            dlg->m_pDVD = nullptr;
        }
        dvd.reset();
        MainWindowFixture::TearDown();
    }

    FakeDvd& OpenDvd()
    {
        dvd = std::make_unique<FakeDvd>(dlg->m_hWnd, &settings);
        dlg->m_pMedia = dvd.get();
        dlg->m_pDirectShow = dvd.get();
        dlg->m_pDVD = dvd.get();
        // An opened disc plays: a stopped one refuses the chapter steps.
        dlg->m_nPlayState = MEDIA_STATE_RUNNING;
        return *dvd;
    }

    // Queues the events and tells the window, as the navigator does.
    void RaiseGraphEvents(std::initializer_list<FakeDvd::GraphEvent> events)
    {
        dvd->events.insert(dvd->events.end(), events);
        dlg->SendMessage(WM_GRAPHNOTIFY);
    }

    bool IsGrayedInBothMenus(UINT nCommand) const
    {
        return (MenuBarState(nCommand) & MF_GRAYED) && (ContextMenuState(nCommand) & MF_GRAYED);
    }
    bool IsCheckedInBothMenus(UINT nCommand) const
    {
        return (MenuBarState(nCommand) & MF_CHECKED) && (ContextMenuState(nCommand) & MF_CHECKED);
    }
    bool IsUncheckedInBothMenus(UINT nCommand) const
    {
        return !(MenuBarState(nCommand) & MF_CHECKED) && !(ContextMenuState(nCommand) & MF_CHECKED);
    }

    std::unique_ptr<FakeDvd> dvd;
};
