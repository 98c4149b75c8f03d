#pragma once

#include "platform/framework/String.h"

class CWnd;

// State of one UpdateData pass between a window's controls and its members.
class CDataExchange
{
public:
    CDataExchange(CWnd* window, BOOL saveAndValidate);

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;

    // The control with this id; it gets the focus if the exchange fails.
    HWND PrepareCtrl(int id);
    // Marks the exchange failed and puts the focus on the last control.
    void Fail();
    bool Failed() const { return m_failed; }

private:
    HWND m_lastControl = nullptr;
    bool m_failed = false;
};

// After a failure the remaining exchanges are skipped, so the focus stays on
// the first bad control.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);       // fails on text that is no whole number
void DDX_Check(CDataExchange* dx, int id, int& value);      // BST_ state
void DDX_Radio(CDataExchange* dx, int firstId, int& index); // index in the group; -1 none
void DDX_Control(CDataExchange* dx, int id, CWnd& control); // subclasses once
