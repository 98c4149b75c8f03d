#pragma once

#include <windows.h>

#include <atomic>

#include "platform/framework/String.h"

class CDebugDlg;
class CSettings;

// Units every engine works in:
//   position, duration  int, hundredths of a second
//   volume              int, hundredths of a decibel, -10000 (silent) to 0 (see VolumeUnits.h)
//   balance             int, -10000 (left) to 10000 (right)
//   rate                double, 1.0 normal speed, negative backwards
//   sizes, rectangles   pixels in video-window client coordinates
//   results             HRESULT: S_OK, S_FALSE (nothing done), negative failure;
//                       E_FAIL where an engine cannot do the operation

// Playback state reported by CMedia::GetState.
enum PlaybackState
{
    MEDIA_STATE_STOPPED = 0,
    MEDIA_STATE_PAUSED = 1,
    MEDIA_STATE_RUNNING = 2,
};

// Stream kinds of GetStreamCount, GetStreamInfo and SelectStream; indexes are 0-based.
enum StreamKind
{
    STREAM_KIND_GROUPS = 0,   // stream-selection groups (no engine has any)
    STREAM_KIND_CHAPTERS = 1, // chapters of the current title
    STREAM_KIND_AUDIO = 2,
    STREAM_KIND_SUBPICTURE = 3,
    STREAM_KIND_ANGLES = 4,
};

// Extra indexes SelectStream takes for STREAM_KIND_SUBPICTURE.
enum SubpictureSwitch
{
    SUBPICTURE_OFF = -1,
    SUBPICTURE_ON = -2,
};

// Values of g_nZoomMode.
enum VideoZoomMode
{
    ZOOM_OWN_SIZE = 0, // the video's own size
    ZOOM_CUSTOM = 1,   // the factors last given to SetVideoZoom
    ZOOM_FILL = 2,     // fill the window, cropping what overflows
    ZOOM_FIT = 3,      // fit into the window without clipping
};

// Picture size / source size, horizontally and vertically.
struct ZoomFactors
{
    double x;
    double y;
};

// The playback engine the main window drives: it holds one at a time, creates
// it with new (the constructor opens the media; check IsOpened) and deletes it
// when the media closes, calling SetClosing first. All engines show their
// picture in the one shared video window (VideoWindow.h), whose services are
// the non-virtual members below.
class CMedia
{
public:
    CMedia(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, RECT rcVideoArea, CString strTitle, HICON hIcon);
    CMedia(const CMedia&) = delete;
    CMedia& operator=(const CMedia&) = delete;

    // Engines that exist in the process now: the main window holds at most
    // one, so more than one is an engine lost on the way.
    static int AliveCount() { return s_nAlive; }

    // The engine operations. The order is part of the interface: keep it.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    // Stores the remembered windowed size into the settings (with KeepWindowSize)
    // and detaches from the video window, which stays.
    virtual ~CMedia();
    virtual LONGLONG GetCurrentFrame() = 0; // -1 on failure
    // False when a picture was due and no file could be written.
    virtual bool SaveScreenshot(CString strPathPrefix, CString strExtension) = 0;
    // The base body only traces; engines that place a renderer call it after doing so.
    virtual void SetBasicVideoDestinationPosition(int x, int y, int nWidth, int nHeight) = 0;
    virtual void SetBackgroundColor(COLORREF crBackground);
    virtual HRESULT GetState(int* pState) = 0;
    virtual bool HasVideo() = 0;
    virtual bool HasAudio() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual void TogglePlayPause() = 0;
    virtual HRESULT SetPosition(int nPosition) = 0;
    virtual void SetVolume(int nVolume) = 0;
    virtual int GetVolume() = 0;
    virtual int GetDuration() = 0;
    virtual int GetCurrentPosition() = 0;
    virtual double GetFrameRate() = 0;
    virtual void SetBalance(int nBalance) = 0;
    virtual int GetBalance() = 0;
    virtual HRESULT GetPreferredAspectRatio(int* pX, int* pY) = 0;
    virtual int GetStreamCount(int nKind) = 0;
    // pMajorType and pExtra may be null.
    virtual HRESULT GetStreamInfo(int nIndex, GUID* pMajorType, BOOL* pIsCurrent, int* pKind, CString* pName,
                                  LONGLONG* pExtra) = 0;
    virtual HRESULT SelectStream(int nIndex, int nKind) = 0;
    virtual HRESULT SetRate(double dRate) = 0;
    virtual double GetRate() = 0;
    virtual CString GetMediaPath();
    virtual void GetDestinationVideoSize(int* pWidth, int* pHeight) = 0;
    virtual HRESULT GetNativeVideoSize(int* pWidth, int* pHeight) = 0;
    // Source width / height; not finite when the source height is 0.
    virtual double GetRatio();
    virtual void SetFullscreen(bool bOn);
    virtual void GetSourceVideoSize(int* pWidth, int* pHeight);
    // Remembers the size as the windowed size when the video window is shown
    // in a normal (not full-screen, maximised or minimised) layout.
    virtual void SetVideoWindowPosition(int nWidth, int nHeight);

    // Beyond the engine operations: draws the picture again when the video
    // window must be repainted. Engines whose renderer paints a window of its
    // own have nothing to do.
    virtual void RepaintVideo() {}

    // Source size from the native size, corrected to the preferred aspect ratio.
    void RefreshSourceVideoSize();
    void Trace(const CString& strText);
    // Formats only when tracing is on.
    template <class... Args> void TraceFormat(const wchar_t* pszFormat, const Args&... args)
    {
        if (!m_pDebugDlg)
            return;
        CString strLine;
        strLine.Format(pszFormat, args...);
        Trace(strLine);
    }
    bool IsOpened() const { return m_bOpened; }
    // The file the last screenshot was written to, or would have been;
    // empty when the engine named none.
    const CString& GetScreenshotFileName() const { return m_strScreenshotFile; }
    // Called by the owner just before delete, so the closing layout is not
    // remembered as the windowed size.
    void SetClosing() { m_bClosing = true; }

    // The shared video window (VideoWindow.cpp).
    // Creates the window once, or attaches this engine to it; every engine's
    // constructor calls it.
    void CreateVideoWindow();
    // -1 for either value lays out for the window's client size.
    ZoomFactors UpdateVideoLayout(int nWidth, int nHeight);
    void SetVideoZoom(double dX, double dY);
    void SetVideoZoomMode(int nMode);
    int GetVideoZoomMode() const;
    ZoomFactors GetVideoZoom() const;
    HWND GetVideoWindow() const;
    void HideVideoWindow();
    void RestoreVideoWindowRect();
    // Outer size; 0 x 0 without a window.
    void GetVideoWindowSize(int* pWidth, int* pHeight) const;

    int m_nSourceWidth = 0;
    int m_nSourceHeight = 0;
    CDebugDlg* m_pDebugDlg = nullptr; // null: tracing off
    HINSTANCE m_hInstance;
    CSettings* m_pSettings; // not owned
    int m_nSavedState = MEDIA_STATE_STOPPED;
    bool m_bOpened = false;
    CString m_strPath;
    HWND m_hOwner;
    int m_nWindowedWidth = -1; // -1: none remembered yet
    int m_nWindowedHeight = -1;
    DWORD m_dwWindowStyle = WS_CHILD; // style of the video window outside full screen
    RECT m_rcVideoArea;               // in the owner's client coordinates
    CString m_strTitle;
    bool m_bClosing = false;
    HICON m_hIcon;
    CString m_strScreenshotFile;

private:
    void EnterFullscreen();
    void LeaveFullscreen();
    void MoveVideoWindowToArea();

    static std::atomic<int> s_nAlive;
};
