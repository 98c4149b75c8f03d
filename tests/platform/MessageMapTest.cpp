/*
 * Tests CWnd message-table dispatch. DerivedWindow's table is searched before BaseWindow's, rows
 * match on command ids, id ranges, notification codes and message numbers, and handler arguments
 * are cracked from wParam and lParam. Each handler appends a string to calls, so a test sends
 * messages to the real window created in SetUp and compares the whole list, order included.
 * Further tests cover reflection of a notification to the control's own object through
 * OnChildNotify, and the handle map behind FromHandle and GetDlgItem.
 */
#include "platform/framework/Wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
enum : UINT
{
    ID_BASE_ONLY = 100,
    ID_BOTH = 101,
    ID_DERIVED_ONLY = 102,
    ID_RANGE_FIRST = 200,
    ID_RANGE_LAST = 209,
    WM_PRIVATE = WM_APP + 7,
};

class BaseWindow : public CWnd
{
    DECLARE_MESSAGE_TABLE()

public:
    std::vector<std::string> calls;

    void OnBaseOnly() { calls.push_back("base:only"); }
    void OnBaseBoth() { calls.push_back("base:both"); }
    void OnTimer(UINT_PTR id) { calls.push_back("base:timer " + std::to_string(id)); }
};

// The base table is chained to CWnd's, and DerivedWindow's table is chained to this one.
BEGIN_MESSAGE_TABLE(BaseWindow, CWnd)
    MSG_COMMAND(ID_BASE_ONLY, &BaseWindow::OnBaseOnly)
    MSG_COMMAND(ID_BOTH, &BaseWindow::OnBaseBoth)
    MSG_WM_TIMER(&BaseWindow::OnTimer)
END_MESSAGE_TABLE()

class DerivedWindow : public BaseWindow
{
    DECLARE_MESSAGE_TABLE()

public:
    void OnDerivedBoth() { calls.push_back("derived:both"); }
    void OnDerivedOnly() { calls.push_back("derived:only"); }
    void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
    void OnButton() { calls.push_back("button"); }
    void OnNotifyClick(NMHDR* header, LRESULT* result)
    {
        calls.push_back("notify " + std::to_string(header->idFrom));
        *result = 42;
    }
    LRESULT OnPrivate(WPARAM wParam, LPARAM lParam)
    {
        calls.push_back("private " + std::to_string(wParam) + "," + std::to_string(lParam));
        return 7;
    }
    void OnSize(UINT type, int cx, int cy)
    {
        calls.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    HBRUSH OnCtlColor(HDC, HWND, UINT kind)
    {
        calls.push_back("ctlcolor " + std::to_string(kind));
        return reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    }
};

// This ID_BOTH row shadows the base row for the same id, because the derived table is searched
// first.
BEGIN_MESSAGE_TABLE(DerivedWindow, BaseWindow)
    MSG_COMMAND(ID_BOTH, &DerivedWindow::OnDerivedBoth)
    MSG_COMMAND(ID_DERIVED_ONLY, &DerivedWindow::OnDerivedOnly)
    MSG_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, &DerivedWindow::OnRange)
    MSG_BN_CLICKED(300, &DerivedWindow::OnButton)
    MSG_NOTIFY(NM_CLICK, 301, &DerivedWindow::OnNotifyClick)
    MSG_MESSAGE(WM_PRIVATE, &DerivedWindow::OnPrivate)
    MSG_WM_SIZE(&DerivedWindow::OnSize)
    MSG_WM_CTLCOLOR(&DerivedWindow::OnCtlColor)
END_MESSAGE_TABLE()

class MessageMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"map", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
        // Drops any entries logged while the window was being created, such as a WM_SIZE sent
        // during creation.
        window.calls.clear();
    }

    LRESULT Command(UINT id, UINT code = 0, HWND control = nullptr)
    {
        // MAKEWPARAM puts the id in the low word and the notification code in the high word;
        // lParam is the control handle or null.
        return window.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    }

    DerivedWindow window;
};

TEST_F(MessageMapTest, DerivedRowsWinAndBaseRowsStillApply)
{
    Command(ID_BOTH);
    Command(ID_BASE_ONLY);
    Command(ID_DERIVED_ONLY);
    window.SendMessage(WM_TIMER, 9);
    // Id 999 appears in neither table.
    Command(999); // in no table: default processing, no call
    EXPECT_EQ((std::vector<std::string>{"derived:both", "base:only", "derived:only", "base:timer 9"}), window.calls);
}

TEST_F(MessageMapTest, RowsMatchIdsCodesAndCrackParameters)
{
    HWND button = CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD, 0, 0, 10, 10, window, reinterpret_cast<HMENU>(300),
                                  nullptr, nullptr);
    Command(ID_RANGE_FIRST);
    Command(ID_RANGE_LAST);
    // 210 is one past the inclusive range 200 to 209, so nothing is logged.
    Command(ID_RANGE_LAST + 1);
    // Logged as "range 203": the range row matches a code-1 command with no control.
    Command(ID_RANGE_FIRST + 3, 1); // accelerator: no control, counts as a command
    Command(300, BN_CLICKED, button);
    // BN_SETFOCUS does not match the BN_CLICKED row, and id 300 has no plain command row, so
    // nothing is logged.
    Command(300, BN_SETFOCUS, button); // another notification of the same button
    NMHDR click = {button, 301, static_cast<UINT>(NM_CLICK)};
    NMHDR otherCode = {button, 301, static_cast<UINT>(NM_DBLCLK)};
    EXPECT_EQ(42, window.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&click)));
    // NM_DBLCLK does not match the NM_CLICK row, so nothing is logged.
    window.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&otherCode));
    EXPECT_EQ(7, window.SendMessage(WM_PRIVATE, 3, 4));
    // SIZE_RESTORED is 0, and MAKELPARAM(320, 240) cracks to cx 320 and cy 240, logged as "size 0
    // 320x240".
    window.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)),
              window.SendMessage(WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(button)));
    EXPECT_EQ((std::vector<std::string>{"range 200", "range 209", "range 203", "button", "notify 301", "private 3,4",
                                        "size 0 320x240", "ctlcolor 6"}),
              window.calls);
}

class ReflectingButton : public CWnd
{
public:
    int reflected = 0;
    // Taking WM_COMMAND and returning TRUE stops the parent from looking it up in its own table.
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override
    {
        if (message != WM_COMMAND)
            return FALSE;
        ++reflected;
        *result = 0;
        return TRUE;
    }
};

TEST_F(MessageMapTest, ControlObjectTakesItsOwnNotificationFirst)
{
    ReflectingButton button;
    ASSERT_TRUE(button.CreateEx(0, L"BUTTON", L"b", WS_CHILD, RECT{0, 0, 10, 10}, &window, 300));
    Command(300, BN_CLICKED, button);
    EXPECT_EQ(1, button.reflected);
    // The parent logs nothing, although its BN_CLICKED row for id 300 would match, because the
    // child object handled the notification first.
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(MessageMapTest, HandleMapKnowsOnlyOurWindowsAndForgetsThemOnDestroy)
{
    HWND hWnd = window.m_hWnd;
    EXPECT_EQ(&window, CWnd::FromHandle(hWnd));
    HWND foreign =
        CreateWindowExW(0, L"STATIC", L"x", WS_CHILD, 0, 0, 5, 5, hWnd, reinterpret_cast<HMENU>(55), nullptr, nullptr);
    // A window not created through CWnd has no entry in the handle map.
    EXPECT_EQ(nullptr, CWnd::FromHandle(foreign));
    CWnd* wrapper = window.GetDlgItem(55);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(foreign, wrapper->m_hWnd);
    // A second GetDlgItem returns the same wrapper object, not a new one.
    EXPECT_EQ(wrapper, window.GetDlgItem(55));
    wrapper->SetWindowText(L"via wrapper");
    EXPECT_STREQ(L"via wrapper", window.GetDlgItemText(55));

    // After DestroyWindow, both the object's handle and the map entry for the old handle are
    // cleared.
    window.DestroyWindow();
    EXPECT_EQ(nullptr, window.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandle(hWnd));
}
} // namespace
