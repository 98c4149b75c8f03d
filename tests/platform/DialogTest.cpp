/*
 * Tests the dialog framework on templates built in memory: data exchange between controls and
 * members, the order in which a queued key is offered to windows for pre-translation, and how the
 * modal loop handles nested dialogs, owner disabling, the close box and WM_QUIT. Every dialog
 * derives from TestDialog, whose safety timer ends a stuck modal run with -2 after five seconds.
 * Several tests record events into file-level vectors, which the windows append to while a test
 * has them set.
 */
#include "platform/framework/DataExchange.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/MessageLoop.h"
#include "platform/framework/WinApp.h"
#include "tests/support/DialogTemplateBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
enum : UINT
{
    IDC_NAME = 1001,
    IDC_COUNT = 1002,
    IDC_ENABLED = 1003,
    IDC_RADIO_A = 1004,
    IDC_RADIO_B = 1005,
    IDC_RADIO_C = 1006,
    // Timer IDs: OnTimer ends the dialog with -2 for ID_SAFETY_TIMER and calls OnStep for any
    // other ID.
    ID_STEP_TIMER = 1,
    ID_SAFETY_TIMER = 2,
};

const DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The radio group starts at A's WS_GROUP and ends at the WS_GROUP on OK, so DDX_Radio counts only
// A, B and C.
DialogTemplateBuilder FormTemplate()
{
    DialogTemplateBuilder form(kDialogStyle, L"Form", 200, 120);
    form.AddControl(L"EDIT", L"", IDC_NAME, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 100, 12)
        .AddControl(L"EDIT", L"", IDC_COUNT, WS_BORDER | WS_TABSTOP, 5, 20, 100, 12)
        .AddControl(L"BUTTON", L"Enabled", IDC_ENABLED, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 35, 100, 12)
        .AddControl(L"BUTTON", L"A", IDC_RADIO_A, BS_AUTORADIOBUTTON | WS_GROUP, 5, 50, 40, 12)
        .AddControl(L"BUTTON", L"B", IDC_RADIO_B, BS_AUTORADIOBUTTON, 5, 62, 40, 12)
        .AddControl(L"BUTTON", L"C", IDC_RADIO_C, BS_AUTORADIOBUTTON, 5, 74, 40, 12)
        .AddControl(L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 120, 90, 40, 14);
    return form;
}

// A dialog whose every modal run is bounded: a stuck loop ends with -2
// instead of hanging the suite.
class TestDialog : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    explicit TestDialog(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr)
    {
        InitModalIndirect(dialogTemplate, parent);
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // It is set after the base OnInitDialog, and subclasses call this OnInitDialog first, so
        // every run gets the limit.
        SetTimer(ID_SAFETY_TIMER, 5000);
        return TRUE;
    }

protected:
    virtual void OnStep() {}

private:
    void OnTimer(UINT_PTR id)
    {
        // Each timer is killed before it is handled, so OnStep runs once for each SetTimer.
        KillTimer(id);
        if (id == ID_SAFETY_TIMER)
            EndDialog(-2);
        else
            OnStep();
    }
};

BEGIN_MESSAGE_TABLE(TestDialog, CDialog)
    MSG_WM_TIMER(&TestDialog::OnTimer)
END_MESSAGE_TABLE()

class FormDialog : public TestDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    using TestDialog::TestDialog;

    CString m_name = L"first";
    int m_count = 3;
    int m_enabled = BST_CHECKED;
    int m_choice = 1;
    int m_nameChanges = 0;

    void DoDataExchange(CDataExchange* dx) override
    {
        // UpdateData calls this in both directions; a failed parse of the count makes UpdateData
        // return FALSE and leaves m_count unchanged.
        DDX_Text(dx, IDC_NAME, m_name);
        DDX_Text(dx, IDC_COUNT, m_count);
        DDX_Check(dx, IDC_ENABLED, m_enabled);
        DDX_Radio(dx, IDC_RADIO_A, m_choice);
    }

private:
    // Counts the IDC_NAME EN_CHANGE notifications that reach the message table; fills made by data
    // exchange must not reach it.
    void OnNameChange() { ++m_nameChanges; }
};

BEGIN_MESSAGE_TABLE(FormDialog, TestDialog)
    MSG_EN_CHANGE(IDC_NAME, &FormDialog::OnNameChange)
END_MESSAGE_TABLE()

TEST(DataExchange, FillingControlsDoesNotNotifyTheDialog)
{
    DialogTemplateBuilder form = FormTemplate();
    FormDialog dialog(form.Get());
    // CreateIndirect returns with the dialog open and no modal loop running, so the test can
    // inspect and change the controls directly.
    ASSERT_TRUE(dialog.CreateIndirect(form.Get()));
    EXPECT_EQ(0, dialog.m_nameChanges) << "EN_CHANGE of the initial fill reached the message map";

    dialog.m_name = L"second";
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(0, dialog.m_nameChanges) << "EN_CHANGE of UpdateData(FALSE) reached the message map";

    dialog.SetDlgItemText(IDC_NAME, L"typed"); // outside data exchange it counts
    EXPECT_EQ(1, dialog.m_nameChanges);
}

TEST(DataExchange, RoundTripsTextNumbersChecksAndRadios)
{
    DialogTemplateBuilder form = FormTemplate();
    FormDialog dialog(form.Get());
    ASSERT_TRUE(dialog.CreateIndirect(form.Get()));
    EXPECT_STREQ(L"first", dialog.GetDlgItemText(IDC_NAME));
    EXPECT_STREQ(L"3", dialog.GetDlgItemText(IDC_COUNT));
    EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(IDC_ENABLED));
    // m_choice is 1, so the second radio, B, is the checked one.
    EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(IDC_RADIO_B));

    dialog.SetDlgItemText(IDC_NAME, L"changed");
    // Spaces around the number are accepted: it reads back as -17.
    dialog.SetDlgItemText(IDC_COUNT, L" -17 ");
    dialog.CheckDlgButton(IDC_ENABLED, BST_UNCHECKED);
    dialog.CheckDlgButton(IDC_RADIO_B, BST_UNCHECKED);
    dialog.CheckDlgButton(IDC_RADIO_C, BST_CHECKED);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_STREQ(L"changed", dialog.m_name);
    EXPECT_EQ(-17, dialog.m_count);
    EXPECT_EQ(BST_UNCHECKED, dialog.m_enabled);
    EXPECT_EQ(2, dialog.m_choice);

    // An empty field, trailing letters and a number beyond int each fail, and m_count keeps -17
    // from the last good read.
    for (const wchar_t* bad : {L"", L"12x", L"99999999999"})
    {
        dialog.SetDlgItemText(IDC_COUNT, bad);
        EXPECT_FALSE(dialog.UpdateData(TRUE)) << "accepted \"" << CString(bad).ToUtf8() << "\"";
        EXPECT_EQ(-17, dialog.m_count);
    }
}

// Records the order in which windows see a message during pre-translation.
std::vector<std::string>* g_preTranslated = nullptr;

class RecordingWindow : public CWnd
{
public:
    explicit RecordingWindow(std::string name, bool consume = false)
        : m_name(std::move(name)),
          m_consume(consume)
    {
    }

    // Records only WM_KEYDOWN, and only while a test has set g_preTranslated; returning m_consume
    // as TRUE tells the walk the message was handled.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && g_preTranslated)
            g_preTranslated->push_back(m_name);
        return m_consume;
    }

private:
    std::string m_name;
    bool m_consume;
};

class PreTranslateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any window exists. The two top-level trees (main with one child; other with a
        // child and a grandchild) let the walk start outside the main window's tree.
        g_preTranslated = &order;
        // This makes mainWnd the window the walk offers last.
        app.m_pMainWnd = &mainWnd;
        ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(mainChild.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 50, 50}, &mainWnd, 1));
        ASSERT_TRUE(other.CreateEx(0, nullptr, L"other", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(otherChild.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 50, 50}, &other, 1));
        ASSERT_TRUE(grandChild.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &otherChild, 2));
    }
    // Cleared before the fixture's windows are destroyed, so nothing records into order
    // afterwards.
    void TearDown() override { g_preTranslated = nullptr; }

    std::vector<std::string> Walk(CWnd& target)
    {
        order.clear();
        // The walk starts at the window the message is addressed to; only the hwnd, the message
        // and the key matter here.
        MSG msg = {target.m_hWnd, WM_KEYDOWN, VK_SPACE, 0, 0, {0, 0}};
        PreTranslateQueuedMessage(&msg);
        return order;
    }

    std::vector<std::string> order;
    CWinApp app;
    RecordingWindow mainWnd{"main"}, mainChild{"mainChild"};
    RecordingWindow other{"other"}, otherChild{"otherChild"}, grandChild{"grandChild"};
};

TEST_F(PreTranslateTest, WalksFromTargetThroughParentsThenMainWindowLast)
{
    // The chain from grandChild climbs to other, and main is then offered even though it is not an
    // ancestor.
    EXPECT_EQ((std::vector<std::string>{"grandChild", "otherChild", "other", "main"}), Walk(grandChild));
    EXPECT_EQ((std::vector<std::string>{"mainChild", "main"}), Walk(mainChild)) << "main window offered twice";
    EXPECT_EQ((std::vector<std::string>{"main"}), Walk(mainWnd));
}

TEST_F(PreTranslateTest, ConsumingWindowEndsTheWalk)
{
    // The consumer returns TRUE, so neither other nor main sees the key after it.
    RecordingWindow consumer("consumer", true);
    ASSERT_TRUE(consumer.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 5, 5}, &other, 3));
    RecordingWindow target("target");
    ASSERT_TRUE(target.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 5, 5}, &consumer, 4));
    EXPECT_EQ((std::vector<std::string>{"target", "consumer"}), Walk(target));
}

// The modal loop itself must pre-translate: the edit control's object sees
// the key before the dialog's IsDialogMessage turns Esc into IDCANCEL.
class KeyOrderDialog : public TestDialog
{
public:
    using TestDialog::TestDialog;
    RecordingWindow edit{"edit"};

    BOOL OnInitDialog() override
    {
        TestDialog::OnInitDialog();
        // Subclassing ties the RecordingWindow object to the edit built from the template, and the
        // posted key is addressed to that edit.
        edit.SubclassDlgItem(IDC_NAME, this);
        // Posted rather than sent, so the key comes through the modal loop and its
        // pre-translation.
        edit.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && g_preTranslated)
            g_preTranslated->push_back("dialog");
        // Forwarded so the dialog keys still work: the test expects this Esc to end DoModal with
        // IDCANCEL.
        return TestDialog::PreTranslateMessage(msg);
    }
};

TEST(ModalLoop, PreTranslatesThenLetsTheDialogKeysWork)
{
    std::vector<std::string> order;
    // Set before DoModal, because OnInitDialog posts the key before the loop starts.
    g_preTranslated = &order;
    DialogTemplateBuilder form = FormTemplate();
    KeyOrderDialog dialog(form.Get());
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    g_preTranslated = nullptr;
    EXPECT_EQ((std::vector<std::string>{"edit", "dialog"}), order);
    EXPECT_EQ(nullptr, dialog.m_hWnd);
}

// Outer dialog opens an inner one; the inner ends the outer first and then
// itself. Each loop must end only through its own EndDialog.
std::vector<std::string> g_modalEvents;

class InnerDialog : public TestDialog
{
public:
    // The outer dialog is both the parent, which the inner modal run disables, and the dialog
    // OnStep ends.
    InnerDialog(const DLGTEMPLATE* dialogTemplate, CDialog* outer)
        : TestDialog(dialogTemplate, outer),
          m_outer(outer)
    {
    }

    BOOL OnInitDialog() override
    {
        TestDialog::OnInitDialog();
        // Recorded once the inner dialog is up, when the outer must already be disabled.
        g_modalEvents.push_back(::IsWindowEnabled(m_outer->m_hWnd) ? "outer enabled" : "outer disabled");
        SetTimer(ID_STEP_TIMER, 10);
        return TRUE;
    }

protected:
    void OnStep() override
    {
        // EndDialog(7) must not stop the inner loop, and EndDialog(5) must not stop the outer one.
        // The outer loop returns 7 only after the inner DoModal has returned 5.
        m_outer->EndDialog(7);
        EndDialog(5);
    }

private:
    CDialog* m_outer;
};

class OuterDialog : public TestDialog
{
public:
    using TestDialog::TestDialog;

    BOOL OnInitDialog() override
    {
        TestDialog::OnInitDialog();
        SetTimer(ID_STEP_TIMER, 10);
        return TRUE;
    }

protected:
    void OnStep() override
    {
        DialogTemplateBuilder inner(kDialogStyle, L"Inner", 100, 60);
        InnerDialog dialog(inner.Get(), this);
        // The inner modal loop runs nested inside the outer dialog's timer handler; the inner
        // template has no controls.
        INT_PTR result = dialog.DoModal();
        g_modalEvents.push_back("inner returned " + std::to_string(result));
        // The owner must be enabled again once the inner loop has returned.
        g_modalEvents.push_back(::IsWindowEnabled(m_hWnd) ? "outer enabled" : "outer disabled");
    }
};

TEST(ModalLoop, NestedLoopsEndInnerFirstWithTheirOwnResults)
{
    g_modalEvents.clear();
    DialogTemplateBuilder outer(kDialogStyle, L"Outer", 150, 80);
    OuterDialog dialog(outer.Get());
    INT_PTR result = dialog.DoModal();
    g_modalEvents.push_back("outer returned " + std::to_string(result));
    EXPECT_EQ((std::vector<std::string>{"outer disabled", "inner returned 5", "outer enabled", "outer returned 7"}),
              g_modalEvents);
}

class ClosingDialog : public TestDialog
{
public:
    using TestDialog::TestDialog;
    BOOL OnInitDialog() override
    {
        TestDialog::OnInitDialog();
        // Posted, so it arrives through the modal loop after the dialog is up; WM_CLOSE is what
        // the close box sends.
        PostMessage(m_message, m_wParam);
        return TRUE;
    }
    // Changed between runs: the same object is run modally twice.
    UINT m_message = WM_CLOSE;
    WPARAM m_wParam = 0;
};

TEST(ModalLoop, OwnerIsDisabledWhileModalAndCloseBoxCancels)
{
    CWinApp app;
    CWnd mainWnd;
    ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
    // The main window is set before DoModal, and it must be enabled again after the run.
    app.m_pMainWnd = &mainWnd;

    DialogTemplateBuilder form = FormTemplate();
    ClosingDialog dialog(form.Get());
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(mainWnd.IsWindowEnabled());

    dialog.m_message = WM_COMMAND; // OK runs UpdateData(TRUE) and ends
    dialog.m_wParam = IDOK;
    EXPECT_EQ(IDOK, dialog.DoModal());
}

TEST(ModalLoop, QuitMessageEndsTheLoopAndStaysQueued)
{
    DialogTemplateBuilder form = FormTemplate();
    ClosingDialog dialog(form.Get());
    // WM_NULL changes nothing, so only the quit message can end this run.
    dialog.m_message = WM_NULL;
    // Posted before the loop starts, so the loop meets WM_QUIT with code 3.
    PostQuitMessage(3);
    // A loop ended by WM_QUIT returns -1 and leaves the quit, with its code, queued for an outer
    // loop, which the PeekMessage checks.
    EXPECT_EQ(-1, dialog.DoModal());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
}
} // namespace
