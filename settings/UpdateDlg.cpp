/*
 * Runs the update dialog. On the first paint, a worker thread connects to the update server and
 * reads a version reply. It compares builds, shows the change history and waits for the user's yes
 * in the shared atomic m_nState. It then downloads the program into two copies, fetches and checks
 * its signature, and starts the first copy. The UI thread and the worker share atomics: clearing
 * m_bRunning stops the worker and its access to the controls, and a 40 ms timer turns m_bDone or
 * m_bDeclined into the end of the dialog. Every request goes through SendGet, which lists it so
 * that OnCancel can abort it before joining the worker. CDownloadFiles owns the downloaded files
 * and deletes them unless they are handed on.
 */
#include "settings/UpdateDlg.h"

#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "core/ProcessLauncher.h"
#include "core/TextTemplate.h"
#include "core/Translation.h"
#include "core/UpdateProtocol.h"
#include "core/UpdateSignature.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/FileException.h"
#include "platform/framework/Internet.h"
#include "resources/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Interval of the UI timer that checks m_bDone and m_bDeclined.
const UINT kPollMs = 40;
// Sleep of the worker before each read of m_nState while it waits for the user's answer.
const DWORD kWorkerPollMs = 100;
// 1 KB pieces, each shown, took 2.5 minutes for the 42 MB program on a
// loopback server under Wine; the controls follow at most every 100 ms.
const UINT kPieceBytes = 16 * 1024;
const DWORD kProgressEveryMs = 100;
// A signature reply longer than this makes ReadReply return false, so the download is refused.
const size_t kMaxSignatureBytes = 16 * 1024;

// The two copies and the signature of one download. They go again when the
// object goes, unless they were handed on to the first update step.
class CDownloadFiles
{
public:
    // Only the paths are kept; no file exists until CreateCopies.
    explicit CDownloadFiles(const UpdateFiles& files)
        : m_files(files)
    {
    }
    // The handles were opened without sharing, so they are closed before the files are deleted.
    ~CDownloadFiles()
    {
        CloseCopies();
        if (!m_bKept)
            DeleteAll();
    }
    CDownloadFiles(const CDownloadFiles&) = delete;
    CDownloadFiles& operator=(const CDownloadFiles&) = delete;

    // 0, or the system's error code; the failing file in failedPath.
    DWORD CreateCopies(CString& failedPath)
    {
        // CREATE_ALWAYS truncates any earlier copy. If the first copy opens and the second fails,
        // the first handle stays open until CloseCopies or the destructor, which also deletes both
        // copies unless Keep was called.
        for (auto* pair : {&m_copy1, &m_copy2})
        {
            const CString& path = pair == &m_copy1 ? m_files.strCopy1 : m_files.strCopy2;
            pair->handle =
                ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (pair->handle == INVALID_HANDLE_VALUE)
            {
                failedPath = path;
                return ::GetLastError();
            }
        }
        return 0;
    }
    DWORD Write(const void* bytes, DWORD count, CString& failedPath)
    {
        for (auto* pair : {&m_copy1, &m_copy2})
        {
            DWORD written = 0;
            // Each piece goes to both copies in turn. A short write with no error code is reported
            // as ERROR_DISK_FULL; for example, 8000 of 16384 bytes written with a last error of 0
            // gives ERROR_DISK_FULL.
            if (!::WriteFile(pair->handle, bytes, count, &written, nullptr) || written != count)
            {
                failedPath = pair == &m_copy1 ? m_files.strCopy1 : m_files.strCopy2;
                const DWORD error = ::GetLastError();
                return error ? error : ERROR_DISK_FULL;
            }
        }
        return 0;
    }
    // Can run more than once: a second call finds INVALID_HANDLE_VALUE and closes nothing.
    // DownloadAndStart calls it before the check, so the checker reads closed, complete files.
    void CloseCopies()
    {
        for (auto* pair : {&m_copy1, &m_copy2})
        {
            if (pair->handle != INVALID_HANDLE_VALUE)
                ::CloseHandle(pair->handle);
            pair->handle = INVALID_HANDLE_VALUE;
        }
    }
    bool WriteSignature(const std::string& signature)
    {
        // Written only after the program file has passed its check.
        HANDLE file = ::CreateFileW(m_files.strSignature, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const bool bOk = ::WriteFile(file, signature.data(), static_cast<DWORD>(signature.size()), &written, nullptr) &&
                         written == signature.size();
        ::CloseHandle(file);
        return bOk;
    }
    // Called only once the first update step has started, so that step finds all three files.
    void Keep() { m_bKept = true; }
    const UpdateFiles& Files() const { return m_files; }

private:
    void DeleteAll()
    {
        ::DeleteFileW(m_files.strCopy1);
        ::DeleteFileW(m_files.strCopy2);
        ::DeleteFileW(m_files.strSignature);
    }

    struct Copy
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
    };
    UpdateFiles m_files;
    Copy m_copy1;
    Copy m_copy2;
    bool m_bKept = false;
};

// Reads the rest of a reply, at most maxBytes; false when it is longer.
bool ReadReply(CHttpFile& file, size_t maxBytes, std::string& bytes)
{
    char buffer[4096];
    // ReadSome returning 0 ends the reply. The size test runs before each append, so bytes never
    // grows past maxBytes; with 16384, a total of exactly 16384 is accepted, while 16000 plus a
    // 4096-byte read returns false.
    while (UINT read = file.ReadSome(buffer, sizeof buffer))
    {
        if (bytes.size() + read > maxBytes)
            return false;
        bytes.append(buffer, read);
    }
    return true;
}

} // namespace

// A redirect is no answer of the update server: its status is no 200.
std::shared_ptr<CHttpFile> CUpdateDlg::SendGet(CHttpConnection& connection, const CString& strObject, DWORD& status)
{
    // With no automatic redirect, a 3xx status comes back as it is and each caller treats it as
    // failure. RELOAD and NO_CACHE_WRITE fetch a fresh reply each time and keep it out of the
    // cache.
    std::shared_ptr<CHttpFile> file = connection.OpenRequest(
        strObject, INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                       INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_NO_AUTO_REDIRECT);
    {
        // The lock orders this with AbortRequests on the UI thread. Expired entries are pruned so
        // the list stays as short as the live requests, and weak pointers let a finished request
        // be freed.
        std::lock_guard<std::mutex> lock(m_requestsLock);
        m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                        [](const std::weak_ptr<CInternetFile>& request) { return request.expired(); }),
                         m_requests.end());
        m_requests.push_back(file);
    }
    // A cancel that came before the request was listed.
    if (!m_bRunning)
        file->Abort();
    file->SendRequest();
    // Left at 0 when the status cannot be queried; no caller takes 0 for 200.
    status = 0;
    file->QueryInfoStatusCode(status);
    return file;
}

void CUpdateDlg::AbortRequests()
{
    std::lock_guard<std::mutex> lock(m_requestsLock);
    for (const std::weak_ptr<CInternetFile>& request : m_requests)
    {
        // Requests already freed fail to lock and are skipped.
        if (std::shared_ptr<CInternetFile> file = request.lock())
            file->Abort();
    }
}

BEGIN_MESSAGE_TABLE(CUpdateDlg, CDialog)
    MSG_WM_PAINT(&CUpdateDlg::OnPaint)
    MSG_WM_TIMER(&CUpdateDlg::OnTimer)
    MSG_WM_DESTROY(&CUpdateDlg::OnDestroy)
    MSG_BN_CLICKED(IDC_BUTTON_ABBRECHEN, &CUpdateDlg::OnBnClickedButtonAbbrechen)
END_MESSAGE_TABLE()

CUpdateDlg::CUpdateDlg(CWnd* pParent)
    : CDialog(IDD_UPDATE_DIALOG, pParent),
      m_strServer(ReadUpdateServerSetting()),
      m_strPublicKey(ReadUpdatePublicKeySetting()),
      m_strInstalledVersion(CAllgemein::GetProductVersion()),
      m_strProgramPath(CAllgemein::GetModulePath()),
      m_dwConnectTimeoutMs(CInternetSession::kDefaultConnectTimeoutMs),
      m_dwReceiveTimeoutMs(CInternetSession::kDefaultReceiveTimeoutMs)
{
}

CUpdateDlg::~CUpdateDlg()
{
    // A dialog that failed to come up may still own a worker.
    m_bRunning = 0;
    if (m_pWorkerThread)
        m_pWorkerThread->Join();
}

INT_PTR CUpdateDlg::DoModal(CLanguageTables* pLanguage)
{
    m_pLanguage = pLanguage;
    // m_pLanguage must be set before the modal loop, because OnInitDialog translates through it.
    return CDialog::DoModal();
}

void CUpdateDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LIST_HISTORY, m_listHistory);
    DDX_Control(pDX, IDC_TXT_STATUS, m_txtStatus);
    DDX_Control(pDX, IDC_BUTTON_ABBRECHEN, m_btnAnswer);
    DDX_Control(pDX, IDC_PROGRESS1, m_progress);
}

BOOL CUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SendMessageW(m_listHistory, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The columns are build, type and details; the details column is wide enough for long lines.
    m_listHistory.InsertColumn(0, Code(L"BUILD"), LVCFMT_LEFT, 50);
    m_listHistory.InsertColumn(1, Code(L"TYPE"), LVCFMT_LEFT, 70);
    m_listHistory.InsertColumn(2, Code(L"DETAILS"), LVCFMT_LEFT, 2000);
    m_txtStatus.SetWindowText(L"");
    TranslateDialog(m_hWnd, m_pLanguage, L"IDD_UPDATE_DIALOG");
    return TRUE;
}

// The worker starts with the first paint, so the dialog is up before the
// first status text arrives.
void CUpdateDlg::OnPaint()
{
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
    // Paint messages repeat; the flag keeps the worker to one start.
    if (m_bWorkerStarted)
        return;
    m_bWorkerStarted = true;
    // Set before the thread starts, so that the worker's first checks see it.
    m_bRunning = 1;
    m_pWorkerThread = std::make_unique<CWorkerThread>();
    // When the thread does not start, m_bRunning is cleared and the timer still starts; neither
    // flag is then set, so the dialog ends only through a cancel.
    if (!m_pWorkerThread->Start([this] { UpdateWorker(this); }))
    {
        m_pWorkerThread.reset();
        m_bRunning = 0;
    }
    // The returned ID is kept for KillTimer in OnDestroy.
    m_nTimer = SetTimer(ID_Update_Timer, kPollMs);
}

void CUpdateDlg::OnTimer(UINT_PTR)
{
    if (m_bDone)
    {
        // Cleared first, so that a later tick does not run this again; CDialog::OnOK ends the
        // dialog with IDOK.
        m_bDone = 0;
        m_bRunning = 0;
        WaitForWorker();
        CDialog::OnOK();
        return;
    }
    if (m_bDeclined)
    {
        m_bDeclined = 0;
        // OnCancel ends the dialog with IDCANCEL after joining the worker.
        OnCancel();
    }
}

void CUpdateDlg::OnBnClickedButtonAbbrechen()
{
    // While the state is Working, the button cancels; while Asking, it accepts, and the worker's
    // poll loop sees Accepted. After the worker ends, the state is Working, so pressing the OK
    // button goes through OnCancel.
    if (m_nState == State::Working)
        OnCancel();
    else
        m_nState = State::Accepted;
}

void CUpdateDlg::OnCancel()
{
    // Cancelled ends the worker's wait for an answer. m_bRunning is cleared before the abort, so a
    // request listed after AbortRequests is caught by SendGet's own check, and one listed before
    // is aborted here.
    m_nState = State::Cancelled;
    m_bRunning = 0;
    // Whatever the server does, the worker's request ends now.
    AbortRequests();
    WaitForWorker();
    CDialog::OnCancel();
}

void CUpdateDlg::OnDestroy()
{
    Default();
    // Zeroed after the kill, so the timer is never killed twice.
    if (m_nTimer)
    {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

// The worker may be in the middle of a change of a control: the wait serves
// it. Every network wait of the worker is bounded by the session's time-outs.
void CUpdateDlg::WaitForWorker()
{
    if (!m_pWorkerThread)
        return;
    m_pWorkerThread->JoinServingSentMessages();
    m_pWorkerThread.reset();
}

CString CUpdateDlg::Code(const wchar_t* pszKey) const
{
    return m_pLanguage ? m_pLanguage->Code(pszKey) : CString();
}

void CUpdateDlg::SetStatus(const CString& strText)
{
    // After a cancel or the end, the worker touches the status text no more.
    if (m_bRunning)
        m_txtStatus.SetWindowText(strText);
}

void CUpdateDlg::ResetAnswerButton()
{
    // Restores the button's translated cancel text and sets Working, so pressing it during the
    // download cancels.
    m_btnAnswer.SetWindowText(m_pLanguage ? m_pLanguage->GetString(L"IDD_UPDATE_DIALOG", L"IDC_BUTTON_ABBRECHEN")
                                          : CString());
    m_nState = State::Working;
}

CUpdateDlg::State CUpdateDlg::PollState()
{
    ::Sleep(kWorkerPollMs);
    return m_nState;
}

UINT CUpdateDlg::UpdateWorker(CUpdateDlg* pDlg)
{
    // Static entry for the thread's lambda; its return value is not used.
    pDlg->RunWorker();
    return 0;
}

void CUpdateDlg::RunWorker()
{
    try
    {
        // Only CInternetException is caught; its text is cut to 1023 characters and shown through
        // the ERROR template.
        CheckAndDownload();
    }
    catch (const CInternetException& error)
    {
        SetStatus(FillTextTemplate(Code(L"ERROR"), {error.GetErrorMessage(1023)}));
    }
    // After every end of the worker while the dialog still runs, the button reads OK, including on
    // success just before the timer closes the dialog.
    if (m_bRunning)
        m_btnAnswer.SetWindowText(Code(L"ID_BUTTON_OK"));
}

void CUpdateDlg::CheckAndDownload()
{
    m_txtStatus.SetWindowText(Code(L"CONNECT_LM"));
    CString strHost;
    INTERNET_PORT nPort = 0;
    // A server setting that does not parse ends the check before any connection is made.
    if (!ParseUpdateServer(m_strServer, strHost, nPort))
    {
        SetStatus(Code(L"ERROR_NO_UPDATE_SERVER"));
        return;
    }
    // The session and connection live until this method returns; the download reuses the same
    // connection, and the session's time-outs bound each wait.
    CInternetSession session(CAllgemein::GetAppName());
    session.SetTimeouts(m_dwConnectTimeoutMs, m_dwReceiveTimeoutMs);
    std::unique_ptr<CHttpConnection> connection = session.GetHttpConnection(strHost, nPort);

    DWORD status = 0;
    std::shared_ptr<CHttpFile> versionFile =
        SendGet(*connection, L"versioninfo_lumetra" + CAllgemein::GetPlatformSuffix(), status);
    if (status != HTTP_STATUS_OK)
    {
        SetStatus(Code(L"ERROR_VERSIONINFO_NOT_FOUND"));
        return;
    }
    SetStatus(Code(L"CONNECT_ESTABLISHED"));
    const CString strInstalled = m_strInstalledVersion;
    SetStatus(Code(L"GET_CURRENT_VERSION"));

    CString strNewest;
    // The reply's first line is the newest build; its second line, read after the user's yes,
    // names the program object, so versionFile stays open across the wait.
    if (!versionFile->ReadString(strNewest))
    {
        SetStatus(Code(L"ERROR_VERSIONINFO_NOT_FOUND"));
        return;
    }
    if (!m_bRunning)
        return;
    // An equal or older build ends with the up-to-date text.
    if (!IsNewerBuild(strInstalled, strNewest))
    {
        SetStatus(Code(L"STATUS_LM_UP2DATE"));
        return;
    }
    if (!m_bRunning)
        return;

    // Sets the button to Yes and the state to Asking before the wait loop; it always returns true.
    ShowUpdateHistory(strInstalled, strNewest);
    // Empty body: each PollState sleeps 100 ms, and the loop ends on a cancel or on a state other
    // than Asking.
    while (m_bRunning && PollState() == State::Asking)
    {
    }
    // Reads the state once more after a further 100 ms. m_bDeclined is set only while the dialog
    // still runs, and the timer turns it into a cancel.
    if (PollState() != State::Accepted)
    {
        if (m_bRunning)
            m_bDeclined = 1;
        return;
    }
    if (!m_bRunning)
        return;
    ResetAnswerButton();

    CString strObject;
    // A missing second line or an object name that IsSafeUpdateObjectName refuses both end with
    // the path error.
    if (!versionFile->ReadString(strObject) || !IsSafeUpdateObjectName(strObject))
    {
        SetStatus(Code(L"ERROR_PATH_NOT_FOUND"));
        return;
    }
    if (!m_bRunning)
        return;
    // The version reply is released before the download, while its connection is kept.
    versionFile.reset();
    DownloadAndStart(*connection, strObject);
}

bool CUpdateDlg::ShowUpdateHistory(const CString& strInstalled, const CString& strNewest)
{
    CString strObject;
    // The history object is named from the language file's language entry and the installed build.
    const CString strLanguage = m_pLanguage ? m_pLanguage->GetString(L"File", L"Language") : CString();
    CString strHost;
    INTERNET_PORT nPort = 0;
    // A language text with a control character gets no history, not a
    // request with a cut-off line.
    if (MakeHistoryObjectName(strLanguage, strInstalled, strObject) && ParseUpdateServer(m_strServer, strHost, nPort))
    {
        // The history uses its own session and connection, which close when this block ends.
        CInternetSession session(CAllgemein::GetAppName());
        session.SetTimeouts(m_dwConnectTimeoutMs, m_dwReceiveTimeoutMs);
        std::unique_ptr<CHttpConnection> connection = session.GetHttpConnection(strHost, nPort);
        DWORD status = 0;
        std::shared_ptr<CHttpFile> history = SendGet(*connection, strObject, status);
        if (status == HTTP_STATUS_OK)
        {
            std::vector<CString> lines;
            CString line;
            while (history->ReadString(line))
                lines.push_back(line);
            // GroupHistoryRows turns the reply's lines into rows of build, type and details, and
            // each row is appended at the end of the list.
            for (const HistoryRow& row : GroupHistoryRows(lines))
            {
                LVITEMW item = {};
                item.mask = LVIF_TEXT;
                item.iItem = m_listHistory.GetItemCount();
                item.pszText = const_cast<wchar_t*>(row.strBuild.GetString());
                const int index = m_listHistory.InsertItem(item);
                const CString* columns[] = {&row.strType, &row.strDetails};
                // Subitems are set only when InsertItem succeeded; columns[0] fills column 1 with
                // the type, and columns[1] fills column 2 with the details.
                for (int column = 1; column <= 2 && index >= 0; ++column)
                {
                    LVITEMW sub = {};
                    sub.iSubItem = column;
                    sub.pszText = const_cast<wchar_t*>(columns[column - 1]->GetString());
                    ::SendMessageW(m_listHistory, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
                }
            }
        }
    }
    // A failed history leaves the list empty, but the version question appears in every case.
    m_txtStatus.SetWindowText(FillTextTemplate(Code(L"VERSION_INFO"), {strInstalled, strNewest}));
    m_btnAnswer.SetWindowText(Code(L"YES"));
    m_nState = State::Asking;
    return true;
}

bool CUpdateDlg::DownloadAndStart(CHttpConnection& connection, const CString& strObject)
{
    DWORD status = 0;
    std::shared_ptr<CHttpFile> programFile = SendGet(connection, strObject, status);
    if (status != HTTP_STATUS_OK)
    {
        SetStatus(Code(L"ERROR_FILE_NOT_FOUND"));
        return false;
    }
    if (!m_bRunning)
        return false;

    // GetUpdateFiles derives both copies and the signature path from the program path.
    CDownloadFiles files(GetUpdateFiles(m_strProgramPath));
    CString strFailed;
    // The system code is turned into a file exception cause for the text; strFailed holds the
    // failing path, which the caller sets beforehand for the signature file.
    auto reportFileError = [&](DWORD error) {
        SetStatus(FillTextTemplate(
            Code(L"ERROR_TEMPFILE"),
            {strFailed, CAllgemein::GetFileExceptionText(CFileException::OsErrorToCause(static_cast<LONG>(error)))}));
        return false;
    };
    if (DWORD error = files.CreateCopies(strFailed))
        return reportFileError(error);

    ULONGLONG nLength = 0;
    // nLength stays 0 without a Content-Length, which the completeness check later refuses.
    programFile->QueryContentLength(nLength);
    if (m_bRunning)
        ::SendMessageW(m_progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(nLength > 0x7FFFFFFF ? 0x7FFFFFFF : nLength));
    if (m_bRunning)
        ::SendMessageW(m_progress, PBM_SETPOS, 0, 0);

    ULONGLONG nTotal = 0;
    std::vector<char> piece(kPieceBytes);
    // Back-dated by the interval, so the first piece is shown at once; unsigned tick arithmetic
    // also survives the counter's wrap.
    DWORD dwLastShown = ::GetTickCount() - kProgressEveryMs;
    UINT nRead = programFile->ReadSome(piece.data(), kPieceBytes);
    // Ends at the end of the reply, when ReadSome returns 0, or on a cancel.
    while (nRead > 0 && m_bRunning)
    {
        nTotal += nRead;
        if (DWORD error = files.Write(piece.data(), nRead, strFailed))
            return reportFileError(error);
        // Also shows when the total reaches the length, so the final count is always displayed:
        // 44040192 bytes in 16384-byte pieces are 2688 reads, shown at most every 100 ms plus the
        // last one.
        if (m_bRunning && (::GetTickCount() - dwLastShown >= kProgressEveryMs || nTotal >= nLength))
        {
            dwLastShown = ::GetTickCount();
            ::SendMessageW(m_progress, PBM_SETPOS, static_cast<WPARAM>(nTotal), 0);
            SetStatus(FillTextTemplate(Code(L"STATUS_DOWNLOAD"), {CString(std::to_wstring(nTotal).c_str()),
                                                                  CString(std::to_wstring(nLength).c_str())}));
        }
        // Content-Length is what the file should be: more is as wrong as less.
        if (nTotal > nLength)
            break;
        nRead = programFile->ReadSome(piece.data(), kPieceBytes);
    }
    files.CloseCopies();
    // Copies are closed and the reply released before any check reads the file.
    programFile.reset();

    if (!m_bRunning)
        return false;
    // A missing Content-Length, an empty body or a reply cut short is no
    // program file.
    if (nLength == 0 || nTotal != nLength)
    {
        SetStatus(Code(L"ERROR_DOWNLOAD_INCOMPLETE"));
        return false;
    }

    std::string signature;
    // The signature is fetched only after the size matches, over the same connection.
    if (!FetchSignature(connection, strObject, signature))
    {
        SetStatus(Code(L"ERROR_VERIFICATION"));
        return false;
    }
    // Only the first copy is checked, against the public key and the installed build; each of the
    // two failures has its own status text.
    switch (CheckDownloadedProgram(files.Files().strCopy1, signature, m_strPublicKey, m_strInstalledVersion))
    {
    case DownloadCheck::Verified:
        break;
    case DownloadCheck::NotNewer:
        SetStatus(Code(L"ERROR_NOT_NEWER"));
        return false;
    case DownloadCheck::BadSignature:
        SetStatus(Code(L"ERROR_VERIFICATION"));
        return false;
    }
    // WriteSignature does not report a path, so the signature's path is set here for
    // reportFileError.
    strFailed = files.Files().strSignature;
    if (!files.WriteSignature(signature))
        return reportFileError(::GetLastError());
    if (!m_bRunning)
        return false;

    // When the start fails, the destructor of files deletes all three files.
    if (!CProcessLauncher::Current().StartProgram(files.Files().strCopy1, L"/update_step_1"))
    {
        SetStatus(Code(L"ERROR_UPDATE_START"));
        return false;
    }
    // Keep comes only after a successful start; m_bDone then lets the timer end the dialog with
    // IDOK.
    files.Keep();
    m_bDone = 1;
    return true;
}

// The maker signs each program file; the signature lies beside it on the
// server, under the file's name followed by ".sig".
bool CUpdateDlg::FetchSignature(CHttpConnection& connection, const CString& strObject, std::string& signature)
{
    DWORD status = 0;
    std::shared_ptr<CHttpFile> file = SendGet(connection, strObject + L".sig", status);
    // The checks run in order: the status must be 200, the body must fit the limit, and an empty
    // signature counts as failure.
    return status == HTTP_STATUS_OK && ReadReply(*file, kMaxSignatureBytes, signature) && !signature.empty();
}
