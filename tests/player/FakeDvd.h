/*
 * Stands in for the DVD engine in player tests: it derives from CDVD, marks itself opened, and
 * answers the calls it overrides from public fields that a test fills beforehand or reads
 * afterwards. Graph events are handed out first in, first out from events. Stream selections take
 * their results from selectResults in order, then S_OK, and navigator calls answer
 * navigationResult. Other calls of interest are either recorded in order in vectors or counted in
 * int fields. The optional log receives "GetEvent" on each poll and "deleted" on destruction, so a
 * test can see whether polling went on after the engine was freed.
 */
#pragma once

#include "core/Settings.h"
#include "engines/DVD.h"

#include <deque>
#include <string>
#include <vector>

// A DVD engine whose graph events and answers the test sets; it records the
// navigator and stream calls it receives. pLog, when given, also hears of
// its destruction, so a test can tell whether it was called after that.
class FakeDvd : public CDVD
{
public:
    // One queued graph event; GetEvent hands out nCode and nParam1 and always sets the second
    // parameter to 0.
    struct GraphEvent
    {
        long nCode;
        long nParam1;
    };

    // pLog is not owned: the caller keeps it alive for as long as the fake may write to it, which
    // includes the fake's destruction.
    FakeDvd(HWND hOwner, CSettings* pSettings, std::vector<std::string>* pLog = nullptr)
        : CDVD(GetModuleHandleW(nullptr), hOwner, pSettings, RECT{0, 0, 320, 240}, L"Lumetra", nullptr),
          m_pLog(pLog)
    {
        // Set without building any graph, so the base class sees this engine as opened.
        m_bOpened = true;
    }
    // "deleted" is the last entry this fake can write, so any GetEvent after it in the log shows a
    // poll of a freed engine.
    ~FakeDvd() override { Note("deleted"); }

    // CDirectShow
    HRESULT GetEvent(long* plCode, long* plParam1, long* plParam2) override
    {
        // Logged before the queue is checked, so polls of an empty queue also show up in the log.
        Note("GetEvent");
        // An empty queue answers E_ABORT and leaves all three outputs untouched.
        if (events.empty())
            return E_ABORT;
        *plCode = events.front().nCode;
        *plParam1 = events.front().nParam1;
        *plParam2 = 0;
        // Each event is handed out once, front first.
        events.pop_front();
        return S_OK;
    }
    HRESULT SetAspectRatioMode(int nMode) override
    {
        // Every requested mode is kept in call order, repeats included.
        aspectModes.push_back(nMode);
        return S_OK;
    }
    // Records the filter name instead of opening a property page; the owner window is ignored.
    void ShowFilterProperties(CString strFilterName, HWND) override { filterPages.push_back(strFilterName); }
    // Never registers in the running object table, and RemoveFromRot has nothing to undo.
    HRESULT AddToRot(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    void RemoveFromRot(DWORD) override {}
    void TraceFilterGraph() override {}
    void WaitForStateChange() override {}
    int FillFilterList(HANDLE, int) override { return 0; }

    // CDVD
    HRESULT SetSubpictureState(BOOL) override { return S_OK; }
    // These calls carry no argument worth checking, so they are only counted, and they always
    // answer S_OK.
    HRESULT RefreshCurrentAngle() override { return Count(nAngleRefreshes); }
    HRESULT ActivateButton() override { return Count(nButtonActivations); }
    // Directions are kept in call order, so a test can compare the whole sequence.
    HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON button) override
    {
        relativeButtons.push_back(button);
        return S_OK;
    }
    // The four navigator calls share Navigate: each is recorded by name in call order and answers
    // navigationResult. ShowMenu appends its menu id, giving for example "ShowMenu 3" for an id of
    // 3.
    HRESULT Resume() override { return Navigate("Resume"); }
    HRESULT ReplayChapter() override { return Navigate("ReplayChapter"); }
    // Unlike the navigator calls, chapter steps are only counted and always succeed.
    HRESULT PlayPrevChapter() override { return Count(nPreviousChapters); }
    HRESULT PlayNextChapter() override { return Count(nNextChapters); }
    HRESULT ReturnFromSubmenu() override { return Navigate("ReturnFromSubmenu"); }
    HRESULT ShowMenu(DVD_MENU_ID menu) override { return Navigate("ShowMenu " + std::to_string(menu)); }
    ULONG GetCurrentUOPS() override { return 0; }
    ULONG GetButtonAtPosition(POINT) override { return 0; }
    // Reports no button at any point, so position-based menu input finds nothing to hit.
    bool IsNoButtonAtPosition(POINT) override { return true; }
    HRESULT ActivateAtPosition(POINT) override { return S_OK; }
    HRESULT SelectAtPosition(POINT) override { return S_OK; }

    // CMedia
    void SaveState() override {}
    void RestoreState() override {}
    LONGLONG GetCurrentFrame() override { return -1; }
    // Records prefix and extension joined by "|" and answers screenshotWritten, so a test makes
    // the save fail by clearing that field.
    bool SaveScreenshot(CString strPrefix, CString strExtension) override
    {
        screenshots.push_back(strPrefix + L"|" + strExtension);
        return screenshotWritten;
    }
    void SetBasicVideoDestinationPosition(int, int, int, int) override {}
    // The state is always reported as paused, whatever Play, Pause or Stop were called before.
    HRESULT GetState(int* pState) override
    {
        *pState = MEDIA_STATE_PAUSED;
        return S_OK;
    }
    bool HasVideo() override { return true; }
    bool HasAudio() override { return true; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Play() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    void TogglePlayPause() override {}
    // Every seek target is kept in order, duplicates included.
    HRESULT SetPosition(int nPosition) override
    {
        positions.push_back(nPosition);
        return S_OK;
    }
    void SetVolume(int) override {}
    int GetVolume() override { return 0; }
    // 0 until a test sets nDuration.
    int GetDuration() override { return nDuration; }
    int GetCurrentPosition() override { return 0; }
    double GetFrameRate() override { return 25.0; }
    void SetBalance(int) override {}
    int GetBalance() override { return 0; }
    // No preferred aspect ratio, no streams of any kind and no stream info.
    HRESULT GetPreferredAspectRatio(int*, int*) override { return E_FAIL; }
    int GetStreamCount(int) override { return 0; }
    HRESULT GetStreamInfo(int, GUID*, BOOL*, int*, CString*, LONGLONG*) override { return E_FAIL; }
    // Every call is recorded, including failing ones. Results are taken from selectResults in
    // order, then S_OK: with selectResults holding just E_FAIL, the first call fails and the
    // second succeeds.
    HRESULT SelectStream(int nIndex, int nKind) override
    {
        selections.push_back({nIndex, nKind});
        if (selectResults.empty())
            return S_OK;
        const HRESULT hr = selectResults.front();
        selectResults.pop_front();
        return hr;
    }
    HRESULT SetRate(double) override { return S_OK; }
    double GetRate() override { return 1.0; }
    // The 320 x 240 destination matches the constructor's rectangle and differs from the 720 x 576
    // native size below.
    void GetDestinationVideoSize(int* pWidth, int* pHeight) override
    {
        *pWidth = 320;
        *pHeight = 240;
    }
    HRESULT GetNativeVideoSize(int* pWidth, int* pHeight) override
    {
        *pWidth = 720;
        *pHeight = 576;
        return S_OK;
    }

    // One SelectStream call; operator== lets EXPECT_EQ compare the whole selections vector.
    struct Selection
    {
        int nIndex;
        int nKind;
        bool operator==(const Selection& other) const { return nIndex == other.nIndex && nKind == other.nKind; }
    };

    // Filled by the test before the window polls, and drained front first by GetEvent.
    std::deque<GraphEvent> events;
    int nDuration = 0;
    std::deque<HRESULT> selectResults; // then S_OK
    std::vector<int> aspectModes;
    std::vector<CString> filterPages;
    std::vector<Selection> selections;
    std::vector<DVD_RELATIVE_BUTTON> relativeButtons;
    std::vector<CString> screenshots; // prefix|extension
    std::vector<int> positions;       // every seek
    bool screenshotWritten = true;
    std::vector<std::string> navigatorCalls; // Resume, ReplayChapter, ReturnFromSubmenu, ShowMenu n
    HRESULT navigationResult = S_OK;         // what those calls answer
    int nAngleRefreshes = 0;
    int nButtonActivations = 0;
    int nNextChapters = 0;
    int nPreviousChapters = 0;

private:
    HRESULT Navigate(const std::string& call)
    {
        navigatorCalls.push_back(call);
        return navigationResult;
    }
    // Does nothing without a log, so tests that do not need one pass no pointer.
    void Note(const char* pszCall)
    {
        if (m_pLog)
            m_pLog->push_back(pszCall);
    }
    // Static, so one helper can increment whichever counter field is passed by reference.
    static HRESULT Count(int& nCalls)
    {
        ++nCalls;
        return S_OK;
    }

    // Not owned; may be null.
    std::vector<std::string>* m_pLog;
};
