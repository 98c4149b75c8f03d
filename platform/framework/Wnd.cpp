/*
 * Links window handles to CWnd objects and routes their messages. A mutex-guarded, process-wide
 * map ties each attached handle to its object. SubclassWindow adds the entry and installs
 * StaticWindowProc, which looks the object up, records the current message and calls the virtual
 * WindowProc. DispatchToMessageMap first drops control notifications during UpdateData, then
 * offers parent notifications to the child's object, then walks the message maps from derived to
 * base. Unhandled messages go to the previous procedure or to DefWindowProcW. CreateEx attaches
 * through a per-thread CBT hook, and WM_NCDESTROY ends the link in OnFinalMessage.
 */
#include "platform/framework/Wnd.h"

#include "platform/framework/DataExchange.h"
#include "platform/framework/WinApp.h"

#include <mutex>
#include <unordered_map>

namespace
{
// Handle-to-object map of every attached window, shared by all threads.
std::mutex g_mapMutex;
// Only handles passed through Attach appear here, so the plain wrappers GetDlgItem hands out are
// never mapped.
std::unordered_map<HWND, CWnd*> g_windows;

void MapWindow(HWND hWnd, CWnd* wnd)
{
    std::lock_guard<std::mutex> lock(g_mapMutex);
    // Attach checks beforehand that the handle is unmapped, so an existing entry is not replaced
    // through it.
    g_windows[hWnd] = wnd;
}

void UnmapWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mapMutex);
    g_windows.erase(hWnd);
}

// The object waiting for the next window this thread creates.
thread_local CWnd* t_windowBeingCreated = nullptr;

// CBT hook procedure. At HCBT_CREATEWND the window exists but has not yet received WM_NCCREATE, so
// subclassing here lets the object see every message.
LRESULT CALLBACK SubclassOnCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_windowBeingCreated)
    {
        CWnd* wnd = t_windowBeingCreated;
        // The pointer is cleared before subclassing, so a window created later on this thread is
        // not taken by the same object. That includes a child created during this window's
        // WM_CREATE.
        t_windowBeingCreated = nullptr;
        wnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Registers the default class once, on first use, with DefWindowProcW as its procedure. The
// function-local static makes concurrent first calls initialise it only once. SubclassWindow later
// replaces the procedure, so m_superProc holds DefWindowProcW.
const wchar_t* PlainWindowClass()
{
    static const wchar_t* const name = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        // CS_DBLCLKS makes windows of this class receive double-click messages.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = L"LumetraFrameworkWindow";
        RegisterClassExW(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

// WM_COMMAND with a null lParam comes from a menu or accelerator, not from a control, so it does
// not count as a notification.
bool IsControlNotification(UINT message, LPARAM lParam)
{
    return (message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY;
}

// Raises a counter for the lifetime of a scope; the destructor lowers it on every way out,
// exceptions included.
class ScopedCount
{
public:
    explicit ScopedCount(int& count)
        : m_count(count)
    {
        ++m_count;
    }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& m_count;
};

// Finds the control that sent a parent notification; the result is null for messages without a
// sending control. For WM_DRAWITEM, a wParam of 0 means a menu item, which has no window.
HWND NotifyingControl(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM:
        return wParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    default:
        // The WM_CTLCOLOR* messages form one contiguous range, and each carries the control handle
        // in lParam.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return reinterpret_cast<HWND>(lParam);
        return nullptr;
    }
}

// An entry covers a range of messages. For WM_COMMAND and WM_NOTIFY it must also match the
// notification code and hold the id in its id range. Any other message matches on the message
// range alone.
bool EntryMatches(const MessageMapEntry& entry, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < entry.messageFirst || message > entry.messageLast)
        return false;
    if (message == WM_COMMAND)
    {
        // Menus and accelerators both have lParam 0, so their code is forced to 0. For example,
        // accelerator id 40001 arrives as wParam 0x00019C41 with lParam 0, which gives code 0 and
        // id 40001.
        UINT code = lParam ? HIWORD(wParam) : 0; // menus and accelerators alike
        UINT id = LOWORD(wParam);
        return code == entry.code && id >= entry.idFirst && id <= entry.idLast;
    }
    if (message == WM_NOTIFY)
    {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        UINT id = static_cast<UINT>(header->idFrom);
        return header->code == entry.code && id >= entry.idFirst && id <= entry.idLast;
    }
    return true;
}
} // namespace

// Installs the hook for this thread and saves the object an enclosing hook is still waiting for,
// so that nested creations restore it.
CWnd::CreationHook::CreationHook(CWnd* wnd)
    : m_hook(SetWindowsHookExW(WH_CBT, SubclassOnCreation, nullptr, GetCurrentThreadId())),
      m_outer(t_windowBeingCreated)
{
    t_windowBeingCreated = wnd;
}

CWnd::CreationHook::~CreationHook()
{
    // Restoring the outer object also discards this object if it is still pending, which happens
    // when creation failed before HCBT_CREATEWND.
    UnhookWindowsHookEx(m_hook);
    t_windowBeingCreated = m_outer;
}

CWnd::~CWnd()
{
    // Only a window this object still holds in the map is destroyed; a wrapper sharing another
    // object's handle leaves that window alone.
    if (m_hWnd && FromHandle(m_hWnd) == this)
        DestroyWindow();
    // Wrappers handed out by GetDlgItem lose their handle before the map frees them with this
    // object.
    for (auto& child : m_childWrappers)
        child.second->m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mapMutex);
    auto it = g_windows.find(hWnd);
    return it == g_windows.end() ? nullptr : it->second;
}

BOOL CWnd::Attach(HWND hWnd)
{
    // Refuses a null handle, an object that already holds a window, and a handle another object
    // has mapped.
    if (!hWnd || m_hWnd || FromHandle(hWnd))
        return FALSE;
    m_hWnd = hWnd;
    MapWindow(hWnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
    {
        UnmapWindow(hWnd);
        m_hWnd = nullptr;
    }
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // The previous procedure is kept so DefWindowProc can forward unhandled messages to it.
    m_superProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWindowProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // A missing control gives a null handle, which Attach refuses.
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, id));
}

HWND CWnd::UnsubclassWindow()
{
    // Puts the previous procedure back before the map entry goes, so later messages no longer
    // reach StaticWindowProc.
    if (m_hWnd && m_superProc)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
    m_superProc = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id)
{
    if (m_hWnd)
        return FALSE;
    // The hook lives until CreateEx returns, covering every message sent during CreateWindowExW.
    CreationHook hook(this);
    HWND hWnd =
        CreateWindowExW(exStyle, className ? className : PlainWindowClass(), windowName, style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // TRUE only when the window exists and the hook attached exactly that window to this object.
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // GetDlgItem wrappers are never mapped, so they always take this path.
    if (FromHandle(m_hWnd) != this)
    {
        m_hWnd = nullptr; // a wrapper never destroys what it does not own
        return FALSE;
    }
    // By the time this returns, WM_NCDESTROY has been handled and OnFinalMessage has detached this
    // object.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A message with no matching entry and no child that took it falls through to the previous
    // procedure or DefWindowProcW.
    if (!DispatchToMessageMap(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_superProc)
        return CallWindowProcW(m_superProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Meaningful only inside a handler: m_currentMessage is the message StaticWindowProc is
    // dispatching. It is restored afterwards, so nested messages do not disturb it.
    return DefWindowProc(m_currentMessage.message, m_currentMessage.wParam, m_currentMessage.lParam);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    // The count rises after the exchange object is built and falls on return. Notifications that
    // controls send while DoDataExchange fills them are swallowed by DispatchToMessageMap.
    ScopedCount lock(m_notificationLocks);
    DoDataExchange(&exchange);
    // FALSE when any step of the exchange recorded a failure.
    return !exchange.Failed();
}

const MessageMap* CWnd::ThisMessageMap()
{
    // A single terminator entry: a null invoke ends the scan, and a null base ends the map chain
    // at CWnd.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const
{
    return ThisMessageMap();
}

BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A message the window sends about itself is skipped. A control with no object of ours, or
    // whose OnChildNotify returns FALSE, leaves the message to the parent's map.
    HWND control = NotifyingControl(message, wParam, lParam);
    if (!control || control == m_hWnd)
        return FALSE;
    CWnd* child = FromHandle(control);
    return child && child->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::DispatchToMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Controls notify while data exchange fills them; nobody should act on that.
    if (m_notificationLocks > 0 && IsControlNotification(message, lParam))
    {
        *result = 0;
        return TRUE;
    }
    if (ReflectToChild(message, wParam, lParam, result))
        return TRUE;
    // Walks from the most derived map to CWnd's through each base function. The first matching
    // entry wins, so a derived entry hides a base entry for the same message.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
    {
        for (const MessageMapEntry* entry = map->entries; entry->invoke; ++entry)
        {
            if (EntryMatches(*entry, message, wParam, lParam))
            {
                *result = entry->invoke(this, message, wParam, lParam);
                return TRUE;
            }
        }
    }
    return FALSE;
}

void CWnd::OnFinalMessage()
{
    // When the main window goes, the application's pointer is cleared, and GetAppMainWindow
    // returns null afterwards.
    if (CWinApp* app = CWinApp::Instance(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    // Detaching and clearing the wrappers happen before PostNcDestroy, because a self-owning
    // object may delete itself there.
    Detach();
    m_superProc = nullptr;
    for (auto& child : m_childWrappers)
        child.second->m_hWnd = nullptr;
    m_childWrappers.clear();
    PostNcDestroy();
}

LRESULT CALLBACK CWnd::StaticWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandle(hWnd);
    // A handle with no map entry gets plain default processing.
    if (!wnd)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // Saves the message already being handled, because a message sent from inside a handler
    // re-enters here.
    MSG outer = wnd->m_currentMessage;
    wnd->m_currentMessage = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    wnd->m_currentMessage = outer;
    // OnFinalMessage runs after WindowProc returns, so WM_NCDESTROY handlers still see the object
    // attached.
    if (message == WM_NCDESTROY)
        wnd->OnFinalMessage();
    return result;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    HWND child = ::GetDlgItem(m_hWnd, id);
    if (!child)
        return nullptr;
    // Our own object is returned as it is. Otherwise the wrapper kept per handle in
    // m_childWrappers is reused, so repeated calls for one control return the same pointer.
    if (CWnd* own = FromHandle(child))
        return own;
    std::unique_ptr<CWnd>& wrapper = m_childWrappers[child];
    if (!wrapper)
        wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = child;
    return wrapper.get();
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

void CWnd::SetDlgItemText(int id, const wchar_t* text)
{
    ::SetDlgItemTextW(m_hWnd, id, text);
}

CString CWnd::GetDlgItemText(int id) const
{
    HWND child = ::GetDlgItem(m_hWnd, id);
    return child ? WindowTextOf(child) : CString();
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}

// An unchanged text is not set again: a caption that is set redraws the
// frame, which costs more than the comparison.
void CWnd::SetWindowText(const wchar_t* text)
{
    if (WindowTextOf(m_hWnd) != CString(text))
        ::SetWindowTextW(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const
{
    text = WindowTextOf(m_hWnd);
}

CString CWnd::GetWindowText() const
{
    return WindowTextOf(m_hWnd);
}

CString WindowTextOf(HWND hWnd)
{
    CString text;
    // The length excludes the terminator, hence the extra one: a 5-character title asks for a
    // buffer of 6. ReleaseBuffer then measures what was actually copied.
    const int length = GetWindowTextLengthW(hWnd);
    ::GetWindowTextW(hWnd, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer();
    return text;
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    return MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

HWND CWnd::SetFocus()
{
    return ::SetFocus(m_hWnd);
}

void CWnd::GetClientRect(RECT* rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::ClientToScreen(POINT* point) const
{
    ::ClientToScreen(m_hWnd, point);
}

void CWnd::ScreenToClient(POINT* point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(RECT* rect) const
{
    // A RECT is two POINTs in a row, so mapping two points converts both corners.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

namespace
{
// Bits are removed first and then added, so a bit in both ends up set. For example, style 0x5 with
// remove 0x4 and add 0x2 gives 0x3. An unchanged value is not written, and the function returns
// FALSE.
BOOL ModifyLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hWnd, index));
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    SetWindowLongPtrW(hWnd, index, changed);
    // With swpFlags, SetWindowPos is called here so the style change takes effect, while position,
    // size, z-order and activation stay as they were.
    if (swpFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    // With no timer procedure, expiry arrives as WM_TIMER through this window's message handling.
    return ::SetTimer(m_hWnd, id, elapseMs, nullptr);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

HMENU CWnd::GetMenu() const
{
    return ::GetMenu(m_hWnd);
}

void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    // Returns the icon previously set for that size.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::SetFont(HFONT font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const
{
    return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
}
