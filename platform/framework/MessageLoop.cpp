/*
 * Runs one turn of the message loop, first offering each queued message to the framework windows
 * along its owner chain, which may consume it. Only messages that no window took go on to
 * TranslateMessage and DispatchMessageW.
 */
#include "platform/framework/MessageLoop.h"

#include "platform/framework/WinApp.h"
#include "platform/framework/Wnd.h"

BOOL PreTranslateQueuedMessage(MSG* msg)
{
    if (!msg->hwnd)
        return FALSE;
    HWND topLevel = nullptr;
    // The walk climbs by GetParent only while the window has WS_CHILD, so it ends at the first
    // window without that style, which is the top-level window.
    for (HWND hWnd = msg->hwnd; hWnd;
         hWnd = (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr)
    {
        if (CWnd* wnd = CWnd::FromHandle(hWnd); wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        topLevel = hWnd;
    }
    CWnd* mainWnd = GetAppMainWindow();
    // The main window is skipped when it was already the top of the chain, so it never sees the
    // same message twice.
    if (mainWnd && mainWnd->m_hWnd && topLevel != mainWnd->m_hWnd)
        return mainWnd->PreTranslateMessage(msg);
    return FALSE;
}

bool PumpMessage(int* exitCode)
{
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1)
    {
        int code = got == 0 ? static_cast<int>(msg.wParam) : -1;
        if (exitCode)
            *exitCode = code;
        PostQuitMessage(code);
        return false;
    }
    if (!PreTranslateQueuedMessage(&msg))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}
