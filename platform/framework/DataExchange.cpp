/*
 * Moves values between dialog controls and members, one direction per pass: m_bSaveAndValidate
 * true reads the controls, false writes them. Each DDX_ function first checks Failed, then records
 * its control through PrepareCtrl, so Fail can put the focus on the control that was last
 * prepared.
 */
#include "platform/framework/DataExchange.h"

#include "platform/framework/Wnd.h"

#include <cerrno>
#include <climits>
#include <cwchar>

CDataExchange::CDataExchange(CWnd* window, BOOL saveAndValidate)
    : m_pDlgWnd(window),
      m_bSaveAndValidate(saveAndValidate)
{
}

HWND CDataExchange::PrepareCtrl(int id)
{
    m_lastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    return m_lastControl;
}

void CDataExchange::Fail()
{
    m_failed = true;
    // EM_SETSEL from 0 to -1 selects all the text of an edit control, so the bad value can be
    // retyped at once.
    if (m_lastControl)
    {
        ::SetFocus(m_lastControl);
        ::SendMessageW(m_lastControl, EM_SETSEL, 0, -1);
    }
    MessageBeep(MB_ICONEXCLAMATION);
}

namespace
{
bool ParseInt(CString text, int& value)
{
    text.Trim();
    if (text.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    // errno is cleared first because wcstol only sets it on overflow.
    errno = 0;
    // wcstol must use every character left after trimming: " 42 " parses to 42, while "42x" leaves
    // end at 'x' and fails. Values beyond the range of long, or of int where long is wider, fail
    // too.
    long parsed = wcstol(text, &end, 10);
    if (*end != L'\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool IsRadioButton(HWND control)
{
    return (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}
} // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = WindowTextOf(control);
    else
        SetWindowTextW(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(id);
    if (!dx->m_bSaveAndValidate)
    {
        CString text;
        text.Format(L"%d", value);
        SetWindowTextW(control, text);
    }
    else if (!ParseInt(WindowTextOf(control), value))
    {
        dx->Fail();
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        SendMessageW(control, BM_SETCHECK, value, 0);
}

void DDX_Radio(CDataExchange* dx, int firstId, int& index)
{
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(firstId);
    // Starts at -1 so that a group with no checked button reads back as none.
    if (dx->m_bSaveAndValidate)
        index = -1;
    int position = 0;
    // The group runs from the first button up to the next control that starts a group.
    for (HWND button = control; button; button = GetWindow(button, GW_HWNDNEXT))
    {
        // The first button itself carries WS_GROUP, so only a later control with that style ends
        // the walk.
        if (button != control && (GetWindowLongPtrW(button, GWL_STYLE) & WS_GROUP))
            break;
        // Controls in the group that are not radio buttons are skipped and take no position.
        if (!IsRadioButton(button))
            continue;
        if (dx->m_bSaveAndValidate)
        {
            if (SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
                index = position;
        }
        else
        {
            SendMessageW(button, BM_SETCHECK, position == index ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++position;
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (dx->Failed() || control.m_hWnd)
        return;
    control.SubclassWindow(dx->PrepareCtrl(id));
}
