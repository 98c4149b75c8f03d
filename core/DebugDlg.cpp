#include "core/DebugDlg.h"

#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

#include <utility>

namespace
{
// Posted by a thread that logged while not owning the window.
const UINT WM_SHOW_PENDING_TEXT = WM_APP + 1;

SYSTEMTIME SystemClockUtc()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    return now;
}
} // namespace

BEGIN_MESSAGE_TABLE(CDebugDlg, CDialog)
    MSG_MESSAGE(WM_SHOW_PENDING_TEXT, &CDebugDlg::OnShowPendingText)
    MSG_WM_DESTROY(&CDebugDlg::OnDestroy)
END_MESSAGE_TABLE()

CDebugDlg::CDebugDlg(const CString& logPath, CWnd* pParent)
    : CDebugDlg(logPath, pParent, &SystemClockUtc, GetCurrentProcessId())
{
}

CDebugDlg::CDebugDlg(const CString& logPath, CWnd* pParent, UtcClock utcClock, DWORD processId)
    : CDialog(IDD_DEBUG, pParent),
      m_dwProcessId(processId),
      m_utcClock(std::move(utcClock))
{
    // Others may read the log while we run, but a second instance must not
    // write into it.
    m_LogFile.Open(logPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
}

CDebugDlg::~CDebugDlg()
{
    // Destroy the window while this object is still whole; the log file
    // closes with its member.
    DestroyWindow();
}

void CDebugDlg::Log(const CString& text)
{
    FormatLine(text + L"\r\n");
}

void CDebugDlg::FormatLine(const CString& text)
{
    const SYSTEMTIME now = m_utcClock();
    CString line;
    line.Format(L"%02i:%02i:%02i.%03i %10i %s", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                static_cast<int>(m_dwProcessId), text.GetString());
    AppendText(line);
}

void CDebugDlg::AppendText(const CString& text)
{
    bool showNow = false;
    {
        // File and window get the texts in the same order, each one whole.
        std::lock_guard<std::mutex> guard(m_lock);
        WriteToLogFile(text);
        m_strPendingText += text;
        if (!m_hWndShown)
            return; // shown once the window is created
        if (GetCurrentThreadId() == m_dwWindowThreadId)
            showNow = true;
        else if (!m_bShowPosted)
            m_bShowPosted = ::PostMessageW(m_hWndShown, WM_SHOW_PENDING_TEXT, 0, 0) != FALSE;
    }
    if (showNow)
        ShowPendingText();
}

void CDebugDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT1, m_wndEdit);
}

BOOL CDebugDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // A long session outgrows the edit control's default 32 K characters.
    m_wndEdit.SendMessage(EM_SETLIMITTEXT, 0, 0);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hWndShown = m_hWnd;
        m_dwWindowThreadId = GetCurrentThreadId();
    }
    ShowPendingText();
    return result;
}

LRESULT CDebugDlg::OnShowPendingText(WPARAM, LPARAM)
{
    ShowPendingText();
    return 0;
}

void CDebugDlg::OnDestroy()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hWndShown = nullptr;
        m_bShowPosted = false;
    }
    Default();
}

void CDebugDlg::WriteToLogFile(const CString& text)
{
    if (!m_LogFile.IsOpen() || text.IsEmpty())
        return;
    try
    {
        m_LogFile.Write(text.GetString(), static_cast<UINT>(text.GetLength() * sizeof(wchar_t)));
    }
    catch (const CFileException&)
    {
        // A full disk must not end the player, least of all from the video
        // thread; the window keeps tracing.
        m_LogFile.Abort();
    }
}

// Only on the thread that owns the window.
void CDebugDlg::ShowPendingText()
{
    CString text;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        text = std::move(m_strPendingText);
        m_strPendingText.Empty();
        m_bShowPosted = false;
    }
    if (text.IsEmpty() || !m_wndEdit.m_hWnd)
        return;

    // Append at the end rather than setting the whole text again, which
    // would copy the growing log for every line.
    const int length = static_cast<int>(m_wndEdit.SendMessage(WM_GETTEXTLENGTH));
    m_wndEdit.SendMessage(EM_SETSEL, length, length);
    m_wndEdit.SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.GetString()));
    const LRESULT lineCount = m_wndEdit.SendMessage(EM_GETLINECOUNT);
    m_wndEdit.SendMessage(EM_LINESCROLL, 0, lineCount);
}
