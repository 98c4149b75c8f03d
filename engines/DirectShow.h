#pragma once

#include <windows.h>
#include <strmif.h>
#include <control.h>
#include <amvideo.h>
#include <vfwmsgs.h>

#include <memory>
#include <vector>

#include "engines/DirectShowInterfaces.h"
#include "engines/Media.h"
#include "engines/RendererPainting.h"
#include "platform/framework/String.h"

// Automation booleans of the video window's properties.
constexpr long kOaTrue = -1;
constexpr long kOaFalse = 0;

// Posted to the owner window while graph events are waiting; the owner drains
// them with CDirectShow::GetEvent.
constexpr UINT WM_GRAPHNOTIFY = WM_APP + 1;

// Aspect-ratio modes of the Overlay Mixer's input pin.
enum AspectRatioMode
{
    AM_ARMODE_STRETCHED = 0,
    AM_ARMODE_LETTER_BOX = 1,
    AM_ARMODE_CROP = 2,
    AM_ARMODE_STRETCHED_AS_PRIMARY = 3,
};

// What FillFilterList fills.
enum FilterListKind
{
    FILTER_LIST_LISTBOX = 0,
    FILTER_LIST_MENU = 1,
};

// Menu ids of the filter items: the first filter's, and one past the last.
constexpr UINT kFirstFilterCommand = 59000;
constexpr int kMaxFilterMenuItems = 1000;

// Filters the engines create or look for by class id.
inline constexpr CLSID kClsidEnhancedVideoRenderer = {
    0xFA10746C, 0x9B63, 0x4B6C, {0xBC, 0x49, 0xFC, 0x30, 0x0E, 0xA5, 0xF2, 0x56}};
inline constexpr CLSID kClsidVideoMixingRenderer9 = {
    0x51B4ABF3, 0x748F, 0x4E3B, {0xA2, 0x76, 0xC8, 0x28, 0x33, 0x0E, 0x92, 0x6A}};
inline constexpr CLSID kClsidVideoMixingRenderer7 = {
    0xB87BEB7B, 0x8D29, 0x423F, {0xAE, 0x4D, 0x65, 0x82, 0xC1, 0x01, 0x75, 0xAC}};
inline constexpr CLSID kClsidVideoRenderer = {
    0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr CLSID kClsidFfdshowVideoDecoder = {
    0x04FE9017, 0xF873, 0x410E, {0x87, 0x1E, 0xAB, 0x91, 0x66, 0x1A, 0x4E, 0xF7}};
inline constexpr CLSID kClsidLine21Decoder = {
    0x6E8D4A20, 0x310C, 0x11D0, {0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}};
inline constexpr CLSID kClsidLine21Decoder2 = {
    0xE4206432, 0x01A1, 0x4BEE, {0xB3, 0xE1, 0x37, 0x02, 0xC8, 0xED, 0xC5, 0x74}};

// Base of the engines built on a DirectShow filter graph (the DVD engine is
// the only one). Adds the graph services the main window uses to the engine
// interface. The derived engine builds the graph, fills the interface members
// and releases them before this destructor runs.
class CDirectShow : public CMedia
{
public:
    // Creates the renderer the VideoRenderer setting names and attaches to
    // the shared video window.
    CDirectShow(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, CString strTitle, HICON hIcon,
                RECT rcVideoArea);
    ~CDirectShow() override;

    // CMedia (DirectShow.cpp)
    void SaveState() override;
    void RestoreState() override;
    bool SaveScreenshot(CString strPathPrefix, CString strExtension) override;
    void SetBasicVideoDestinationPosition(int x, int y, int nWidth, int nHeight) override;
    void SetBackgroundColor(COLORREF crBackground) override;
    HRESULT GetState(int* pState) override;
    bool HasVideo() override;
    bool HasAudio() override;
    HRESULT Stop() override;
    HRESULT Play() override;
    HRESULT Pause() override;
    void TogglePlayPause() override;
    void SetVolume(int nVolume) override;
    int GetVolume() override;
    double GetFrameRate() override;
    void SetBalance(int nBalance) override;
    int GetBalance() override;
    void GetDestinationVideoSize(int* pWidth, int* pHeight) override;
    void SetVideoWindowPosition(int nWidth, int nHeight) override;

    // Graph services (DirectShow.cpp)
    virtual HRESULT AddToRot(IUnknown* pGraph, DWORD* pdwCookie);
    virtual void RemoveFromRot(DWORD dwCookie);
    virtual void TraceFilterGraph();
    // Polls until the graph has finished a state change (at most 400 polls).
    virtual void WaitForStateChange();
    virtual HRESULT SetAspectRatioMode(int nMode);
    // nKind FILTER_LIST_LISTBOX: hTarget is a list box; FILTER_LIST_MENU: a
    // menu. The number of filters.
    virtual int FillFilterList(HANDLE hTarget, int nKind);
    // Takes one waiting event; a failure means none is left. Only numeric
    // parameters come back: the event's own are freed already.
    virtual HRESULT GetEvent(long* plCode, long* plParam1, long* plParam2);
    virtual void ShowFilterProperties(CString strFilterName, HWND hParent);

    // Holds a reference in *ppFilter; null when no filter of the graph has the class.
    void FindFilterByClsid(IBaseFilter** ppFilter, const CLSID& clsid);
    void DisableClosedCaptions();
    HRESULT NotifyOwnerMove();
    // The renderer's window, once a child of the shared video window, paints
    // around the picture with the background colour, and asks pRepaint (may
    // be null) for the picture; the engine stops that before it lets the
    // window go.
    void PaintRendererWindow(IDvdPictureRepaint* pRepaint);
    void StopPaintingRendererWindow();

    IBasicVideo* m_pBasicVideo = nullptr;
    IBasicAudio* m_pBasicAudio = nullptr;
    IMediaControl* m_pMediaControl = nullptr;
    IMediaEventEx* m_pMediaEvent = nullptr;
    IGraphBuilder* m_pGraph = nullptr;
    IVideoWindow* m_pVideoWindow = nullptr;
    IAMLine21Decoder* m_pLine21Decoder = nullptr;
    IQualProp* m_pQualProp = nullptr;
    IBaseFilter* m_pOverlayMixer = nullptr;       // found on the first aspect-ratio call
    IMixerPinConfig* m_pMixerPinConfig = nullptr; // likewise
    IBaseFilter* m_pVideoRenderer = nullptr;      // held, never added to a graph
    IBaseFilter* m_pEvr = nullptr;                // likewise
    IBaseFilter* m_pVideoDecoder = nullptr;       // likewise
    DWORD m_dwRotCookie = 0;                      // 0: not registered
    bool m_bEvrInGraph = false;

protected:
    // For engines that stand in for a graph in tests: creates no renderer and
    // no video window.
    CDirectShow(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, RECT rcVideoArea, CString strTitle,
                HICON hIcon);

private:
    void CreateRenderers();

    // Painting the renderer's window (DirectShow.cpp)
    std::unique_ptr<CRendererPainting> m_pRendererPainting;
    COLORREF m_crBackground = RGB(0, 0, 0);
    RECT m_rcPicture{}; // where the picture lies in the renderer's window
    // The renderer's current picture as a packed bitmap; empty when it has none.
    std::vector<BYTE> GetCurrentImage();
};

// Releases a COM pointer and clears it.
template <class T> void SafeRelease(T*& p)
{
    if (p)
    {
        p->Release();
        p = nullptr;
    }
}
