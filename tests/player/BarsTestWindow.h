#pragma once

#include "core/LanguageTables.h"
#include "core/Settings.h"
#include "player/LumetraApp.h"
#include "player/LumetraDlg.h"
#include "resources/resource.h"
#include "tests/engines/FakeMedia.h"
#include "tests/support/ScratchRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The main window with English texts, created once for a whole test suite
// (destroying a window costs seconds under Wine), on a scratch registry.
struct BarsTestWindow
{
    explicit BarsTestWindow(int nToolBarPos = 0)
        : settings(FALSE)
    {
        settings.m_nToolBarPos = nToolBarPos;
        language.LoadResource(IDR_LNG_ENGLISH);
        CLumetraApp::RegisterMainWindowClass();
        dialog = std::make_unique<CLumetraDlg>(nullptr, &language, &settings);
        EXPECT_TRUE(dialog->Create(IDD_LUMETRA_DIALOG));
    }
    ~BarsTestWindow()
    {
        dialog->m_pMedia = nullptr;
        dialog->DestroyWindow();
    }

    CScratchRegistry registry;
    CSettings settings;
    CLanguageTables language;
    std::unique_ptr<CLumetraDlg> dialog;
};

// A test suite sharing one such window for all its tests.
class BarsWindowSuite : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_window = new BarsTestWindow; }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
    }
    static CLumetraDlg& dialog() { return *s_window->dialog; }

    static inline BarsTestWindow* s_window = nullptr;
};

// An engine whose position, rate and answers the test sets; it records the
// seeks and the play and pause calls in order.
class ScriptedMedia : public FakeMedia
{
public:
    explicit ScriptedMedia(CLumetraDlg& dialog)
        : FakeMedia(dialog.m_hWnd, dialog.m_pSettings)
    {
    }

    int GetCurrentPosition() override { return nPosition; }
    int GetDuration() override { return nDuration; }
    double GetFrameRate() override { return dFrameRate; }
    int GetStreamCount(int) override { return 0; }
    HRESULT SetPosition(int nNewPosition) override
    {
        calls.push_back("seek " + std::to_string(nNewPosition));
        return S_OK;
    }
    HRESULT Play() override
    {
        calls.push_back("play");
        return S_OK;
    }
    HRESULT Pause() override
    {
        calls.push_back("pause");
        return S_OK;
    }

    int nPosition = 0;
    int nDuration = 0;
    double dFrameRate = 25.0;
    std::vector<std::string> calls;
};
