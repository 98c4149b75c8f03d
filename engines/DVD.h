#pragma once

#include <windows.h>
#include <strmif.h>

#include "engines/DirectShow.h"

// DVD-Video through the DVD navigator. The main window reaches the navigator
// for menus, buttons, chapters and angles through the operations below.
class CDVD : public CDirectShow
{
public:
    using CDirectShow::CDirectShow;

    virtual HRESULT SetSubpictureState(BOOL bOn) = 0;
    // Reads the navigator's current angle into m_ulAngle.
    virtual HRESULT RefreshCurrentAngle() = 0;
    virtual HRESULT ActivateButton() = 0;
    virtual HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON button) = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT ReplayChapter() = 0;
    virtual HRESULT PlayPrevChapter() = 0;
    virtual HRESULT PlayNextChapter() = 0;
    virtual HRESULT ReturnFromSubmenu() = 0;
    virtual HRESULT ShowMenu(DVD_MENU_ID menu) = 0;
    // 0 when the navigator cannot say.
    virtual ULONG GetCurrentUOPS() = 0;
    // The button index, 0 when there is none.
    virtual ULONG GetButtonAtPosition(POINT point) = 0;
    virtual bool IsNoButtonAtPosition(POINT point) = 0;
    virtual HRESULT ActivateAtPosition(POINT point) = 0;
    virtual HRESULT SelectAtPosition(POINT point) = 0;

    ULONG m_ulAngle = 1;
};
