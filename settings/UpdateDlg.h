#pragma once

#include "platform/framework/Button.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/ListCtrl.h"
#include "platform/framework/Static.h"
#include "platform/framework/WorkerThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CHttpConnection;
class CHttpFile;
class CInternetFile;
class CLanguageTables;

// Asks the update server for a newer build, shows its change history, asks
// the user, downloads and checks the new program file and starts its first
// copy with "/update_step_1"; IDOK only then, so the caller ends the program.
// The network work runs in one worker thread, which changes the controls
// directly (sent messages) while the dialog lets it run.
class CUpdateDlg : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    enum class State : int
    {
        Working = 0, // connecting, checking, downloading or finished
        Asking = 4,  // the button reads Yes
        Accepted = 6,
        Cancelled = 7, // the dialog is ending
    };

    explicit CUpdateDlg(CWnd* pParent = nullptr);
    ~CUpdateDlg() override;

    // Keeps the language tables and runs the modal loop.
    virtual INT_PTR DoModal(CLanguageTables* pLanguage);
    using CDialog::DoModal;

    // Update dialog (UpdateDlg.cpp)
    CListCtrl m_listHistory;
    CStatic m_txtStatus;
    CButton m_btnAnswer;
    CWnd m_progress;
    std::atomic<int> m_bDone{0};     // downloaded, checked, first step started
    std::atomic<int> m_bDeclined{0}; // the worker ended without the user's yes
    std::atomic<int> m_bRunning{0};  // the worker may go on and touch the controls
    std::atomic<State> m_nState{State::Working};
    UINT_PTR m_nTimer = 0;
    bool m_bWorkerStarted = false;
    std::unique_ptr<CWorkerThread> m_pWorkerThread;
    CLanguageTables* m_pLanguage = nullptr; // not owned

    // What the update works with; the constructor takes them from the
    // program and its settings, tests put their own.
    CString m_strServer;           // "host" or "host:port"
    CString m_strPublicKey;        // of the maker's signatures
    CString m_strInstalledVersion; // with its trailing alpha
    CString m_strProgramPath;      // the copies go beside it
    DWORD m_dwConnectTimeoutMs;
    DWORD m_dwReceiveTimeoutMs;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnBnClickedButtonAbbrechen();

private:
    // Update worker (UpdateDlg.cpp)
    static UINT UpdateWorker(CUpdateDlg* pDlg);
    void RunWorker();
    void CheckAndDownload();
    bool ShowUpdateHistory(const CString& strInstalled, const CString& strNewest);
    void ResetAnswerButton();
    State PollState();
    // Downloads the program file and its signature; true once the first
    // copy is started.
    bool DownloadAndStart(CHttpConnection& connection, const CString& strObject);
    bool FetchSignature(CHttpConnection& connection, const CString& strObject, std::string& signature);
    // Sends a GET on the connection; the request is aborted by a cancel.
    std::shared_ptr<CHttpFile> SendGet(CHttpConnection& connection, const CString& strObject, DWORD& status);
    // Ends whatever wait of the worker's requests is going on (any thread).
    void AbortRequests();
    std::mutex m_requestsLock;
    std::vector<std::weak_ptr<CInternetFile>> m_requests;
    // Only while running.
    void SetStatus(const CString& strText);
    CString Code(const wchar_t* pszKey) const;
    void WaitForWorker();
};
