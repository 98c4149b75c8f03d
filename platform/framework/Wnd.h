#pragma once

#include "platform/framework/MessageMap.h"
#include "platform/framework/String.h"

#include <map>
#include <memory>

class CDataExchange;

// Base of every window object. An object created or subclassed through it is
// in the permanent handle map, so FromHandle finds it and its WindowProc
// receives every message; the map entry ends with WM_NCDESTROY.
class CWnd
{
public:
    CWnd() = default;
    virtual ~CWnd(); // destroys a window that is still attached
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }

    // Our own window objects only; null for windows nobody attached.
    static CWnd* FromHandle(HWND hWnd);

    BOOL Attach(HWND hWnd); // map entry only, the window keeps its procedure
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd); // map entry plus our window procedure
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creates a window of a registered class (null: the framework's plain
    // class) and subclasses it before its first message.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id);
    BOOL DestroyWindow();

    // Offered each queued message for this window or its children before it
    // is dispatched; TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();
    // A notification from the parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
    // WM_CTLCOLOR*, scroll messages) offered to the control first.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    virtual void DoDataExchange(CDataExchange* dx);
    // Runs DoDataExchange; control notifications are not dispatched meanwhile.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Child of this window: our own object if there is one, else a plain
    // wrapper that this window owns until it is destroyed.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    void SetDlgItemText(int id, const wchar_t* text);
    CString GetDlgItemText(int id) const;
    UINT IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, UINT check);

    void SetWindowText(const wchar_t* text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;

    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    HWND SetFocus();
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    HMENU GetMenu() const;
    void DrawMenuBar();
    HICON SetIcon(HICON icon, BOOL big);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;

    static const MessageMap* ThisMessageMap();

protected:
    virtual const MessageMap* GetMessageMap() const;

    // While one exists, the next window this thread creates is subclassed
    // into the given object before its first message (WM_NCCREATE).
    class CreationHook
    {
    public:
        explicit CreationHook(CWnd* wnd);
        ~CreationHook();
        CreationHook(const CreationHook&) = delete;
        CreationHook& operator=(const CreationHook&) = delete;

    private:
        HHOOK m_hook;
        CWnd* m_outer;
    };

    // Last call for the object after its window is gone; self-owning
    // windows delete themselves here.
    virtual void PostNcDestroy() {}

private:
    BOOL DispatchToMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void OnFinalMessage();
    static LRESULT CALLBACK StaticWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_superProc = nullptr; // set while subclassed
    MSG m_currentMessage = {};
    int m_notificationLocks = 0;
    mutable std::map<HWND, std::unique_ptr<CWnd>> m_childWrappers;
};

// The text of any window, also of a control no CWnd wraps.
CString WindowTextOf(HWND hWnd);
