/*
 * Declares COM interfaces as abstract structs deriving from IUnknown, together with the ids that
 * QueryInterface needs to hand them out. A caller queries an object with one of the ids and calls
 * the returned pointer through its vtable, which dispatches by slot position. Moving, adding or
 * dropping a method shifts every later slot and sends each later call to another method. The ids
 * are inline constexpr, so each file that includes the header shares one definition.
 */
#pragma once

// DirectShow interfaces the engines call that MinGW's headers leave out, and
// interface ids its libraries do not carry.
// Declared here in the platform's method order, with their interface ids.

#include <windows.h>
#include <unknwn.h>

// A single wrong byte in an id makes QueryInterface look for an interface other than the one
// declared below.
inline constexpr IID kIidMixerPinConfig = {
    0x593CDDE1, 0x0759, 0x11D1, {0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B}};
inline constexpr IID kIidQualProp = {0x1BD0ECB0, 0xF8E2, 0x11CE, {0xAA, 0xC6, 0x00, 0x20, 0xAF, 0x0B, 0x99, 0xA3}};
inline constexpr IID kIidLine21Decoder = {0x6E8D4A21, 0x310C, 0x11D0, {0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}};

// Overlay Mixer input pin configuration.
struct IMixerPinConfig : public IUnknown
{
    // Four DWORD bounds in the order left, top, right, bottom; the getter below writes the same
    // four through its pointers.
    virtual HRESULT STDMETHODCALLTYPE SetRelativePosition(DWORD dwLeft, DWORD dwTop, DWORD dwRight, DWORD dwBottom) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRelativePosition(DWORD* pdwLeft, DWORD* pdwTop, DWORD* pdwRight,
                                                          DWORD* pdwBottom) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetZOrder(DWORD dwZOrder) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetZOrder(DWORD* pdwZOrder) = 0;
    // Typed void*, so the compiler checks nothing about the colour-key structure the caller
    // passes.
    virtual HRESULT STDMETHODCALLTYPE SetColorKey(void* pColorKey) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorKey(void* pColorKey, DWORD* pColor) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBlendingParameter(DWORD dwBlendingParameter) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlendingParameter(DWORD* pdwBlendingParameter) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspectRatioMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAspectRatioMode(int* pMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStreamTransparent(BOOL bStreamTransparent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamTransparent(BOOL* pbStreamTransparent) = 0;
};

// Closed-caption service states of the Line 21 decoder.
enum AM_LINE21_CCSTATE
{
    // Explicit values, since the state crosses the interface as a plain integer.
    AM_L21_CCSTATE_Off = 0,
    AM_L21_CCSTATE_On = 1,
};

// Line 21 (closed caption) decoder.
struct IAMLine21Decoder : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetDecoderLevel(int* pLevel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentService(int* pService) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentService(int service) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetServiceState(AM_LINE21_CCSTATE* pState) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetServiceState(AM_LINE21_CCSTATE state) = 0;
    // The getter fills only a header, while the setter's BITMAPINFO may carry colour entries after
    // its header.
    virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(BITMAPINFOHEADER* pbmih) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOutputFormat(BITMAPINFO* pbmi) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBackgroundColor(DWORD* pdwPhysColor) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBackgroundColor(DWORD dwPhysColor) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRedrawAlways(BOOL* pbOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRedrawAlways(BOOL bOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDrawBackgroundMode(int* pMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDrawBackgroundMode(int mode) = 0;
};
