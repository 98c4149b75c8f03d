#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/File.h"
#include "platform/framework/String.h"

#include <functional>
#include <mutex>

// The trace log: a modeless tool window and a log file that receive the same
// lines. Any thread may log. The file is written at once by the calling
// thread; the window is only ever touched by the thread that created it, so a
// worker never waits for the user-interface thread (which may itself be
// waiting for that worker). Lines logged elsewhere appear once that thread
// pumps messages again.
class CDebugDlg : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    // Time of day in UTC that prefixes each line.
    using UtcClock = std::function<SYSTEMTIME()>;

    // Creates the log file anew; the window comes later with Create(IDD_DEBUG, ...).
    CDebugDlg(const CString& logPath, CWnd* pParent = nullptr);
    // Lets tests fix the time and the process id written into each line.
    CDebugDlg(const CString& logPath, CWnd* pParent, UtcClock utcClock, DWORD processId);
    ~CDebugDlg() override;

    // The call every tracer makes: one time-stamped line ended by CR LF.
    void Log(const CString& text);
    // Prefixes time and process id ("hh:mm:ss.mmm" and ten columns of id).
    void FormatLine(const CString& text);
    // Appends the text unchanged, without prefix or line end.
    void AppendText(const CString& text);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    LRESULT OnShowPendingText(WPARAM, LPARAM);
    void OnDestroy();
    void WriteToLogFile(const CString& text);
    void ShowPendingText();

    CWnd m_wndEdit;
    CFile m_LogFile; // closed when it could not be opened or written
    DWORD m_dwProcessId;
    UtcClock m_utcClock;

    // Guards the log file and everything below. Held only for short, never
    // while waiting for another thread.
    std::mutex m_lock;
    CString m_strPendingText;     // logged but not yet in the window
    HWND m_hWndShown = nullptr;   // the window while it exists
    DWORD m_dwWindowThreadId = 0; // the thread that owns it
    bool m_bShowPosted = false;   // a request to show the pending text is queued
};
