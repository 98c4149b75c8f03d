#pragma once

#include <windows.h>

#include "engines/Media.h"
#include "platform/framework/String.h"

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

// Base of the engines built on a DirectShow filter graph (the DVD engine is
// the only one). Adds the graph services the main window uses to the engine
// interface. The derived engine builds the graph and owns its interfaces.
class CDirectShow : public CMedia
{
public:
    using CMedia::CMedia;

    virtual HRESULT AddToRot(IUnknown* pGraph, DWORD* pdwCookie) = 0;
    virtual void RemoveFromRot(DWORD dwCookie) = 0;
    virtual void TraceFilterGraph() = 0;
    virtual void WaitForStateChange() = 0;
    virtual HRESULT SetAspectRatioMode(int nMode) = 0;
    // nKind 0: hTarget is a list box; 1: a menu. The number of filters.
    virtual int FillFilterList(HANDLE hTarget, int nKind) = 0;
    // Takes one waiting event; a failure means none is left. Only numeric
    // parameters come back: the event's own are freed already.
    virtual HRESULT GetEvent(long* plCode, long* plParam1, long* plParam2) = 0;
    virtual void ShowFilterProperties(CString strFilterName, HWND hParent) = 0;
};
