#pragma once

#include "platform/framework/GdiObjects.h"
#include "platform/framework/Static.h"

// A static text that looks and acts like a link: bold, underlined and blue,
// with the hand cursor; a click opens its address with the shell.
class CHyperlink : public CStatic
{
    DECLARE_MESSAGE_TABLE()

public:
    // Makes the control clickable, sets the link font and sizes the control
    // to its caption.
    void SetUrl(const wchar_t* url);
    const CString& GetUrl() const { return m_strUrl; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The shell's "open" of the address; a seam for tests.
    virtual void OpenUrl();

private:
    HBRUSH CtlColor(HDC dc);
    void OnLButtonDown(UINT flags, POINT point);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    CString m_strUrl;
    CFont m_Font;        // bold, underlined copy of the control's font
    CBrush m_Background; // button face, made once
};
