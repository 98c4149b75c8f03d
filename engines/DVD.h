#pragma once

#include <windows.h>
#include <strmif.h>

#include "engines/DirectShow.h"

// The navigator's time code: hours, minutes, seconds, frames.
DVD_HMSF_TIMECODE CentisecondsToHmsf(int nCentiseconds);
// Hundredths of a second of a time code; its frames are left out.
int HmsfToCentiseconds(const DVD_HMSF_TIMECODE& time);
// Frames per second by the location's time-code flags (30, 29.97, else 25).
double FramesPerSecond(ULONG ulTimeCodeFlags);
// Whether a build answered with these results can be played.
bool IsRenderFailed(HRESULT hrRender, HRESULT hrVideoWindow, const AM_DVD_RENDERSTATUS& status);

// DVD-Video through the DVD graph builder and navigator. The constructor
// builds and prepares the whole graph; check IsOpened. The main window
// reaches the navigator for menus, buttons, chapters and angles through the
// operations below and through m_pDvdControl and m_pDvdInfo.
class CDVD : public CDirectShow
{
public:
    // pszPath is the path as a string of its own, which builds the graph.
    CDVD(CDebugDlg* pDebugDlg, HWND hOwner, HINSTANCE hInstance, CString strPath, COLORREF crBackground,
         CSettings* pSettings, CString strTitle, HICON hIcon, RECT rcClient, RECT rcVideoArea, const wchar_t* pszPath);
    ~CDVD() override;

    // Graph (DVD.cpp)
    void BuildGraph(const wchar_t* pszPath);
    void ReleaseGraph();
    // Non-zero when the last build cannot be played.
    int HasRenderFailed() const;

    // CMedia (DVD.cpp)
    LONGLONG GetCurrentFrame() override;
    HRESULT SetPosition(int nPosition) override;
    int GetDuration() override;
    int GetCurrentPosition() override;
    HRESULT GetPreferredAspectRatio(int* pX, int* pY) override;
    HRESULT GetNativeVideoSize(int* pWidth, int* pHeight) override;
    int GetStreamCount(int nKind) override;
    HRESULT GetStreamInfo(int nIndex, GUID* pMajorType, BOOL* pIsCurrent, int* pKind, CString* pName,
                          LONGLONG* pExtra) override;
    HRESULT SelectStream(int nIndex, int nKind) override;
    // The navigator's answer; the rate is kept only when the navigator took it.
    HRESULT SetRate(double dRate) override;
    double GetRate() override;
    // The navigator changed the rate, by a command or by itself (a menu plays
    // at normal speed, rewinding into the start of a title plays forwards):
    // nRate is the rate times 10000, as EC_DVD_PLAYBACK_RATE_CHANGE carries it.
    void FollowRateChange(long nRate);

    // Navigation (DVD.cpp)
    virtual HRESULT SetSubpictureState(BOOL bOn);
    // Reads the navigator's current angle into m_ulAngle.
    virtual HRESULT RefreshCurrentAngle();
    virtual HRESULT ActivateButton();
    virtual HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON button);
    virtual HRESULT Resume();
    virtual HRESULT ReplayChapter();
    virtual HRESULT PlayPrevChapter();
    virtual HRESULT PlayNextChapter();
    virtual HRESULT ReturnFromSubmenu();
    virtual HRESULT ShowMenu(DVD_MENU_ID menu);
    // 0 when the navigator cannot say.
    virtual ULONG GetCurrentUOPS();
    // Points are in the video window's client coordinates (mouse messages).
    // The button index, 0 when there is none.
    virtual ULONG GetButtonAtPosition(POINT point);
    virtual bool IsNoButtonAtPosition(POINT point);
    virtual HRESULT ActivateAtPosition(POINT point);
    virtual HRESULT SelectAtPosition(POINT point);

    ULONG m_ulAngle = 1;
    HRESULT m_hrRender = E_FAIL;
    HRESULT m_hrVideoWindow = E_FAIL;
    AM_DVD_RENDERSTATUS m_renderStatus = {};
    IDvdControl2* m_pDvdControl = nullptr;
    IDvdInfo2* m_pDvdInfo = nullptr;
    IDvdGraphBuilder* m_pDvdGraphBuilder = nullptr;
    double m_dRate = 1.0; // last rate the navigator took; negative backwards

protected:
    // For engines that stand in for the navigator in tests: builds nothing.
    CDVD(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, RECT rcVideoArea, CString strTitle, HICON hIcon);

private:
    POINT ToPicturePoint(POINT point);
    void SetNavigatorOptions();
    void TakeGraphInterfaces();
    void FindRenderer();
    void AttachRendererWindow(RECT rcClient);
    HRESULT GetVideoAttributePair(ULONG DVD_VideoAttributes::*pFirst, ULONG DVD_VideoAttributes::*pSecond,
                                  int* pFirstOut, int* pSecondOut);
};
