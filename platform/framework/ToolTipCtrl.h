#pragma once

#include "platform/framework/Wnd.h"

// A tool-tip control. Tools are rectangles of a window, told apart by the
// window and an id; the owner relays mouse messages (RelayEvent) or lets a
// control such as the tool bar do it.
class CToolTipCtrl : public CWnd
{
public:
    BOOL Create(CWnd* parent, DWORD style = 0);

    void Activate(BOOL activate);
    // rect null: the window's client rectangle.
    BOOL AddTool(CWnd* wnd, const wchar_t* text, const RECT* rect, UINT_PTR toolId);
    void DelTool(CWnd* wnd, UINT_PTR toolId);
    void UpdateTipText(const wchar_t* text, CWnd* wnd, UINT_PTR toolId);
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const;
    int GetToolCount() const;

    void RelayEvent(MSG* msg);
    void Update();
};
