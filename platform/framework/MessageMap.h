/*
 * Builds static per-class message tables that route window messages to member functions. The BEGIN
 * macro opens the class's GetMessageMap and ThisMessageMap bodies and a static array of
 * MessageMapEntry rows, each row macro adds one entry, and END closes the array with a null-invoke
 * row and links the table to the base class's ThisMessageMap. Each row stores a msgmap thunk
 * instantiated for the class and handler, which casts the CWnd* back to the class and unpacks
 * wParam and lParam into typed arguments.
 */
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <type_traits>

class CWnd;

// A window class's message table: rows matched in order, then the base
// class's table. Each row carries a typed thunk made from the handler, so
// a handler with the wrong signature fails to compile instead of crashing.
struct MessageMapEntry
{
    // Inclusive range of window messages the row answers; single-message rows give the same value
    // twice, and the CtlColor row spans several.
    UINT messageFirst;
    UINT messageLast;
    // MSG_COMMAND rows store 0, the code a menu command carries in HIWORD(wParam).
    UINT code;    // notification code of WM_COMMAND and WM_NOTIFY rows
    UINT idFirst; // control or command id range of those rows
    UINT idLast;
    // Its return value becomes the window procedure's LRESULT for the message.
    LRESULT (*invoke)(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);
};

struct MessageMap
{
    // A function rather than a pointer to the table, so a derived table can name its base's table
    // before that static exists.
    const MessageMap* (*base)();    // null for the root
    const MessageMapEntry* entries; // ended by a row whose invoke is null
};

namespace msgmap
{
template <class T, auto Fn> LRESULT Command(CWnd* w, UINT, WPARAM, LPARAM)
{
    // The static_assert turns a handler with the wrong signature into a compile error that names
    // the expected one.
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*>, "handler must be void ()");
    (static_cast<T*>(w)->*Fn)();
    return 0;
}

template <class T, auto Fn> LRESULT CommandRange(CWnd* w, UINT, WPARAM wParam, LPARAM)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, UINT>, "handler must be void (UINT id)");
    (static_cast<T*>(w)->*Fn)(LOWORD(wParam));
    return 0;
}

template <class T, auto Fn> LRESULT Notify(CWnd* w, UINT, WPARAM, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, NMHDR*, LRESULT*>,
                  "handler must be void (NMHDR*, LRESULT*)");
    // Starts at 0, so a handler that never writes the result makes the notification return 0.
    LRESULT result = 0;
    (static_cast<T*>(w)->*Fn)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

template <class T, auto Fn> LRESULT Message(CWnd* w, UINT, WPARAM wParam, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<LRESULT, decltype(Fn), T*, WPARAM, LPARAM>,
                  "handler must be LRESULT (WPARAM, LPARAM)");
    return (static_cast<T*>(w)->*Fn)(wParam, lParam);
}

template <class T, auto Fn> LRESULT Timer(CWnd* w, UINT, WPARAM wParam, LPARAM)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, UINT_PTR>, "handler must be void (UINT_PTR)");
    (static_cast<T*>(w)->*Fn)(wParam);
    return 0;
}

template <class T, auto Fn> LRESULT Size(CWnd* w, UINT, WPARAM wParam, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, UINT, int, int>,
                  "handler must be void (UINT type, int cx, int cy)");
    (static_cast<T*>(w)->*Fn)(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                              static_cast<short>(HIWORD(lParam)));
    return 0;
}

template <class T, auto Fn> LRESULT Move(CWnd* w, UINT, WPARAM, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, int, int>, "handler must be void (int x, int y)");
    (static_cast<T*>(w)->*Fn)(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    return 0;
}

template <class T, auto Fn> LRESULT Mouse(CWnd* w, UINT, WPARAM wParam, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, UINT, POINT>,
                  "handler must be void (UINT flags, POINT point)");
    // Sign-extended the same way, so a captured mouse left of or above the client area reports
    // negative coordinates.
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    (static_cast<T*>(w)->*Fn)(static_cast<UINT>(wParam), point);
    return 0;
}

template <class T, auto Fn> LRESULT Scroll(CWnd* w, UINT, WPARAM wParam, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<void, decltype(Fn), T*, UINT, UINT, HWND>,
                  "handler must be void (UINT code, UINT pos, HWND scrollBar)");
    (static_cast<T*>(w)->*Fn)(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    return 0;
}

template <class T, auto Fn> LRESULT CtlColor(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    static_assert(std::is_invocable_r_v<HBRUSH, decltype(Fn), T*, HDC, HWND, UINT>,
                  "handler must be HBRUSH (HDC, HWND control, UINT CTLCOLOR_ kind)");
    // The seven WM_CTLCOLOR* messages run in the same order as the CTLCOLOR_* kinds, so
    // subtracting the first one yields the kind, e.g. WM_CTLCOLORSTATIC gives 6, CTLCOLOR_STATIC.
    return reinterpret_cast<LRESULT>((static_cast<T*>(w)->*Fn)(
        reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message - WM_CTLCOLORMSGBOX));
}

template <class T, auto Fn> LRESULT ReturnsHandle(CWnd* w, UINT, WPARAM, LPARAM)
{
    // Only a pointer-typed return is allowed, since the handle is cast to LRESULT with
    // reinterpret_cast.
    static_assert(std::is_pointer_v<std::invoke_result_t<decltype(Fn), T*>>, "handler must return a handle");
    return reinterpret_cast<LRESULT>((static_cast<T*>(w)->*Fn)());
}
} // namespace msgmap

// Declared inside a class derived from CWnd that has its own table.
#define DECLARE_MESSAGE_TABLE()                                                                                        \
public:                                                                                                                \
    static const MessageMap* ThisMessageMap();                                                                         \
                                                                                                                       \
protected:                                                                                                             \
    const MessageMap* GetMessageMap() const override;

// ThisClass and BaseClass are aliases local to ThisMessageMap, so the row macros, which refer to
// ThisClass, work only between BEGIN and END. BaseClass must have its own ThisMessageMap.
#define BEGIN_MESSAGE_TABLE(theClass, baseClass)                                                                       \
    const MessageMap* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return ThisMessageMap();                                                                                       \
    }                                                                                                                  \
    const MessageMap* theClass::ThisMessageMap()                                                                       \
    {                                                                                                                  \
        using ThisClass = theClass;                                                                                    \
        using BaseClass = baseClass;                                                                                   \
        static const MessageMapEntry entries[] = {

// Closes the entries array, ThisMessageMap's body and the function opened by BEGIN, so it must
// follow BEGIN with only rows in between. The table and map are function-local statics, built once
// on first use.
#define END_MESSAGE_TABLE()                                                                                            \
    {                                                                                                                  \
        0, 0, 0, 0, 0, nullptr                                                                                         \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const MessageMap map = {&BaseClass::ThisMessageMap, entries};                                               \
    return &map;                                                                                                       \
    }

// Rows. Handlers are written as &Class::Method.
#define MSG_COMMAND(id, fn) {WM_COMMAND, WM_COMMAND, 0, (id), (id), &msgmap::Command<ThisClass, fn>},
#define MSG_COMMAND_RANGE(first, last, fn)                                                                             \
    {WM_COMMAND, WM_COMMAND, 0, (first), (last), &msgmap::CommandRange<ThisClass, fn>},
// Unlike MSG_COMMAND, the row carries the control's notification code, so it is meant for a single
// notification from one control.
#define MSG_CONTROL(code, id, fn) {WM_COMMAND, WM_COMMAND, (code), (id), (id), &msgmap::Command<ThisClass, fn>},
#define MSG_BN_CLICKED(id, fn) MSG_CONTROL(BN_CLICKED, id, fn)
#define MSG_EN_CHANGE(id, fn) MSG_CONTROL(EN_CHANGE, id, fn)
#define MSG_NOTIFY(code, id, fn)                                                                                       \
    {WM_NOTIFY, WM_NOTIFY, static_cast<UINT>(code), (id), (id), &msgmap::Notify<ThisClass, fn>},
#define MSG_NOTIFY_RANGE(code, first, last, fn)                                                                        \
    {WM_NOTIFY, WM_NOTIFY, static_cast<UINT>(code), (first), (last), &msgmap::Notify<ThisClass, fn>},
#define MSG_MESSAGE(message, fn) {(message), (message), 0, 0, 0, &msgmap::Message<ThisClass, fn>},
#define MSG_WM_TIMER(fn) {WM_TIMER, WM_TIMER, 0, 0, 0, &msgmap::Timer<ThisClass, fn>},
// Painting and the other plain window messages reuse the Command thunk, so their handlers take no
// arguments and the message returns 0.
#define MSG_WM_PAINT(fn) {WM_PAINT, WM_PAINT, 0, 0, 0, &msgmap::Command<ThisClass, fn>},
#define MSG_WM_DESTROY(fn) {WM_DESTROY, WM_DESTROY, 0, 0, 0, &msgmap::Command<ThisClass, fn>},
#define MSG_WM_CLOSE(fn) {WM_CLOSE, WM_CLOSE, 0, 0, 0, &msgmap::Command<ThisClass, fn>},
#define MSG_WM_SIZE(fn) {WM_SIZE, WM_SIZE, 0, 0, 0, &msgmap::Size<ThisClass, fn>},
#define MSG_WM_MOVE(fn) {WM_MOVE, WM_MOVE, 0, 0, 0, &msgmap::Move<ThisClass, fn>},
#define MSG_WM_HSCROLL(fn) {WM_HSCROLL, WM_HSCROLL, 0, 0, 0, &msgmap::Scroll<ThisClass, fn>},
#define MSG_WM_VSCROLL(fn) {WM_VSCROLL, WM_VSCROLL, 0, 0, 0, &msgmap::Scroll<ThisClass, fn>},
#define MSG_WM_MOUSEMOVE(fn) {WM_MOUSEMOVE, WM_MOUSEMOVE, 0, 0, 0, &msgmap::Mouse<ThisClass, fn>},
#define MSG_WM_LBUTTONDOWN(fn) {WM_LBUTTONDOWN, WM_LBUTTONDOWN, 0, 0, 0, &msgmap::Mouse<ThisClass, fn>},
#define MSG_WM_LBUTTONUP(fn) {WM_LBUTTONUP, WM_LBUTTONUP, 0, 0, 0, &msgmap::Mouse<ThisClass, fn>},
#define MSG_WM_RBUTTONDOWN(fn) {WM_RBUTTONDOWN, WM_RBUTTONDOWN, 0, 0, 0, &msgmap::Mouse<ThisClass, fn>},
// One row covers every WM_CTLCOLOR* message from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC.
#define MSG_WM_CTLCOLOR(fn) {WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, 0, &msgmap::CtlColor<ThisClass, fn>},
#define MSG_WM_QUERYDRAGICON(fn) {WM_QUERYDRAGICON, WM_QUERYDRAGICON, 0, 0, 0, &msgmap::ReturnsHandle<ThisClass, fn>},
