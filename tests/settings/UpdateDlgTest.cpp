/*
 * Drives CUpdateDlg through its real modal loop against a loopback HTTP server, with a thread
 * timer playing the user. Run gives the dialog the server's port, the fixture public key, an
 * installed version ending in a non-ASCII character and a scratch program path. It then points
 * g_pScript at a Script and starts a 30 ms timer whose callback ActAsUser reads the dialog's state
 * and posts Yes, OK, Cancel or Close. Each Outcome holds the result, the status text, the history
 * row count, the files left beside the program and, for CancelAsking, the time from Cancel to the
 * end of DoModal. The fixture's fake launcher records program starts instead of running them.
 */
#include "core/LanguageTables.h"
#include "core/UpdateProtocol.h"
#include "resources/resource.h"
#include "settings/UpdateDlg.h"
#include "tests/core/LanguageText.h"
#include "tests/support/AssocFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/support/UpdateFixtures.h"
#include "tests/support/Utf16Text.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// What the user does with the dialog.
enum class User
{
    Accept,           // Yes when asked
    Decline,          // closes the dialog when asked
    CancelConnecting, // cancels before the server has answered
    CancelDownload,   // cancels once the first copy is on disk
    CancelAsking,     // cancels a moment after the server took the first request
};

struct Outcome
{
    INT_PTR nResult = 0;
    std::wstring status; // when the dialog ended or was cancelled
    // Set only when ActAsUser records, so it stays 0 if the script never acted.
    int nHistoryRows = 0;
    std::wstring leftOver; // files beside the program afterwards
    // Set only when CancelAsking cancelled: the time from posting Cancel to DoModal's return.
    ULONGLONG nCancelToEndMs = 0;
};

// Scripted user, driven by a thread timer inside the dialog's modal loop.
struct Script
{
    CUpdateDlg* pDlg = nullptr;
    User user = User::Accept;
    CString strCopy1;
    Outcome* pOutcome = nullptr;
    LoopbackHttpServer* pServer = nullptr;
    // Tick at which the server was first seen with a connection; 0 means not yet.
    ULONGLONG nFirstRequestAt = 0;
    ULONGLONG nCancelledAt = 0;
    // Once set, every later tick returns at once, so the final action is posted only once.
    bool bActed = false;
};
// The timer callback gets no context, so it reaches the script through this global, which is only
// set while a dialog runs modally.
Script* g_pScript = nullptr;

// Called just before the final action is posted, while the controls still exist; after DoModal,
// Run reads the status only if the control still has a window.
void Record(Script& script)
{
    script.pOutcome->status = script.pDlg->m_txtStatus.GetWindowText().Str();
    script.pOutcome->nHistoryRows = script.pDlg->m_listHistory.GetItemCount();
}

void CALLBACK ActAsUser(HWND, UINT, UINT_PTR, DWORD)
{
    Script& script = *g_pScript;
    CUpdateDlg& dlg = *script.pDlg;
    // The timer can fire before the dialog has created its window; those ticks do nothing.
    if (!dlg.m_hWnd || script.bActed)
        return;
    const bool bAsking = dlg.m_nState == CUpdateDlg::State::Asking;
    // True when the worker thread has finished and neither m_bDone nor m_bDeclined is set, the
    // state in which the button reads OK.
    const bool bWorkerEnded =
        dlg.m_pWorkerThread && dlg.m_pWorkerThread->IsFinished() && !dlg.m_bDone && !dlg.m_bDeclined;
    switch (script.user)
    {
    // Acts on the first tick that sees a window, about 30 ms in, before a server could answer.
    case User::CancelConnecting:
        script.bActed = true;
        Record(script);
        ::PostMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
    case User::CancelAsking:
        // Waits for the first connection, then 500 ms more, so Cancel lands while the worker is
        // inside a request; with 30 ms ticks it comes roughly 500 to 530 ms after that connection
        // was seen.
        if (script.pServer->ConnectionCount() > 0 && script.nFirstRequestAt == 0)
            script.nFirstRequestAt = ::GetTickCount64();
        if (script.nFirstRequestAt != 0 && ::GetTickCount64() - script.nFirstRequestAt > 500)
        {
            script.bActed = true;
            Record(script);
            script.nCancelledAt = ::GetTickCount64();
            ::PostMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        break;
    case User::CancelDownload:
        // Cancels only once the first copy exists, the worker still runs and the status shows
        // download progress, so it hits the middle of a download.
        if (::GetFileAttributesW(script.strCopy1) != INVALID_FILE_ATTRIBUTES && !bWorkerEnded &&
            dlg.m_txtStatus.GetWindowText().Find(L"bytes of") >= 0)
        {
            script.bActed = true;
            Record(script);
            ::PostMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        break;
    case User::Decline:
        // Closes only while the dialog asks; on earlier ticks it falls through to the tail, which
        // clicks OK if the worker ends without asking.
        if (bAsking)
        {
            script.bActed = true;
            Record(script);
            ::PostMessageW(dlg.m_hWnd, WM_CLOSE, 0, 0);
            return;
        }
        break;
    case User::Accept:
        break;
    }
    // Accept, and the other users before their condition holds, answer Yes on each tick the dialog
    // asks; bActed stays false so later ticks still see the end of the download.
    if (bAsking)
    {
        ::PostMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_ABBRECHEN, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dlg.m_btnAnswer.m_hWnd));
    }
    else if (bWorkerEnded)
    {
        // The button reads OK now: clicking it closes the dialog.
        script.bActed = true;
        Record(script);
        ::PostMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_ABBRECHEN, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dlg.m_btnAnswer.m_hWnd));
    }
}

class UpdateDlgTest : public testing::Test
{
public:
    void SetUp() override
    {
        // Without the fixture files the whole suite is skipped rather than failed.
        if (!UpdateFixtures::Available())
            GTEST_SKIP() << "LUMETRA_UPDATE_FIXTURES is not set";
        ClearProxyEnvironment();
        ASSERT_EQ(S_OK, m_language.LoadResource(IDR_LNG_ENGLISH));
        m_program = m_folder.Path(L"Lumetra.exe");
        // The program file must exist, since the update files are named from its path and the
        // dialog replaces it.
        WriteFileBytes(m_program, "old program");
    }

    void ServeVersion(const std::wstring& lines) { m_server->AddBody("/versioninfo_lumetraX64", Utf16Le(lines)); }
    // The version file, the history and a signed program file.
    void ServeUpdate(const wchar_t* file = L"newer.dll", const wchar_t* signature = L"newer.dll.sig")
    {
        ServeVersion(L"9.0.0.0\nbuilds/new.exe\n");
        // The installed version's α (U+03B1) is sent as its UTF-8 bytes CE B1, percent-encoded. In
        // UTF-16LE, \x010A is stored as bytes 0A 01, whose first byte equals a line feed, so a
        // byte-wise split would break that line.
        m_server->AddBody("/lumetra_update_history.php?lang=English&version=1.3.2.0%CE%B1",
                          Utf16Le(L"9.0.0.0\nFix\nCrash \x010A gone\n8.0.0.0\nNew\nMenu\n"));
        m_server->AddBody("/builds/new.exe", UpdateFixtures::Bytes(file));
        // The signature is looked up at the program's path with ".sig" appended.
        m_server->AddBody("/builds/new.exe.sig", UpdateFixtures::Bytes(signature));
    }

    // Each call builds a fresh dialog; the receive time-out defaults to 2000 ms so a silent server
    // ends a run quickly.
    Outcome Run(User user, LoopbackHttpServer* pServer = nullptr, DWORD dwReceiveTimeoutMs = 2000)
    {
        LoopbackHttpServer& server = pServer ? *pServer : *m_server;
        CUpdateDlg dlg;
        dlg.m_strServer.Format(L"127.0.0.1:%i", server.Port());
        dlg.m_strPublicKey = UpdateFixtures::PublicKey();
        dlg.m_strInstalledVersion = L"1.3.2.0\x03B1";
        dlg.m_strProgramPath = m_program;
        dlg.m_dwConnectTimeoutMs = 2000;
        dlg.m_dwReceiveTimeoutMs = dwReceiveTimeoutMs;

        Outcome outcome;
        Script script;
        script.pDlg = &dlg;
        script.user = user;
        // Derived from the same program path the dialog gets, so the script watches the file the
        // dialog writes.
        script.strCopy1 = GetUpdateFiles(m_program).strCopy1;
        script.pOutcome = &outcome;
        script.pServer = &server;
        g_pScript = &script;
        // With no window this is a thread timer; DoModal's message loop on this thread dispatches
        // its WM_TIMER, which calls ActAsUser.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ActAsUser);
        outcome.nResult = dlg.DoModal(&m_language);
        ::KillTimer(nullptr, timer);
        if (script.nCancelledAt != 0)
            outcome.nCancelToEndMs = ::GetTickCount64() - script.nCancelledAt;
        g_pScript = nullptr;
        // When the dialog ended by itself, for example on an error, the status is read now, or
        // left empty if the control's window is gone.
        if (!script.bActed)
            outcome.status = dlg.m_txtStatus.m_hWnd ? dlg.m_txtStatus.GetWindowText().Str() : L"";
        outcome.leftOver = m_folder.List();
        return outcome;
    }

    std::wstring Code(const wchar_t* key) { return m_language.Code(key).Str(); }

    CLanguageTables m_language;
    // Held by pointer so a test can swap in a fresh server, dropping the routes of an earlier
    // case.
    std::unique_ptr<LoopbackHttpServer> m_server = std::make_unique<LoopbackHttpServer>();
    ScratchFolder m_folder;
    CString m_program;
    // Installed for the fixture's whole life, so no update step ever really runs.
    CFakeProcessLauncher m_launcher;
};

} // namespace

TEST_F(UpdateDlgTest, AVerifiedNewerBuildIsDownloadedTwiceAndItsFirstCopyStarted)
{
    ServeUpdate();
    const Outcome outcome = Run(User::Accept);
    EXPECT_EQ(outcome.nResult, IDOK);
    // Both downloads and the signature stay beside the program for the started first copy to use.
    EXPECT_EQ(outcome.leftOver, L"Lumetra.exe Lumetra.exe.tmp.sig Lumetra.exe.tmp1.exe Lumetra.exe.tmp2.exe");
    const UpdateFiles files = GetUpdateFiles(m_program);
    EXPECT_EQ(ReadFileBytes(files.strCopy1), UpdateFixtures::Bytes(L"newer.dll"));
    EXPECT_EQ(ReadFileBytes(files.strCopy2), UpdateFixtures::Bytes(L"newer.dll"));
    ASSERT_EQ(m_launcher.m_programStarts.size(), 1u);
    EXPECT_EQ(m_launcher.m_programStarts[0].first, files.strCopy1.Str());
    EXPECT_EQ(m_launcher.m_programStarts[0].second, L"/update_step_1");
    // The history request carries the escaped version and language.
    bool bHistoryAsked = false;
    for (const std::string& request : m_server->Requests())
        bHistoryAsked |= request.rfind("GET /lumetra_update_history.php?lang=English&version=1.3.2.0%CE%B1 ", 0) == 0;
    EXPECT_TRUE(bHistoryAsked);
}

TEST_F(UpdateDlgTest, HistoryRowsKeepCharactersWithLineEndBytes)
{
    ServeUpdate();
    const Outcome outcome = Run(User::Decline);
    EXPECT_EQ(outcome.nResult, IDCANCEL);
    // Two versions in the history give two rows, although one line holds a character whose low
    // byte is a line feed.
    EXPECT_EQ(outcome.nHistoryRows, 2);
    EXPECT_EQ(outcome.leftOver, L"Lumetra.exe");
    EXPECT_TRUE(m_launcher.m_programStarts.empty());
}

// Every reply that is not a verified newer file ends with a message, the
// dialog's result is Cancel, nothing is started and nothing is left behind.
TEST_F(UpdateDlgTest, NothingButAVerifiedNewerFileIsEverStarted)
{
    const std::string program = UpdateFixtures::Bytes(L"newer.dll");
    const std::string head = "HTTP/1.0 200 OK\r\n";
    const struct
    {
        const char* name;
        std::function<void(UpdateDlgTest&, LoopbackHttpServer&)> serve;
        const wchar_t* statusKey;
    } cases[] = {
        {"up to date",
         [](UpdateDlgTest&, LoopbackHttpServer& s) {
             // An equal version counts as up to date, and so does an older one below.
             s.AddBody("/versioninfo_lumetraX64", Utf16Le(L"1.3.2.0\nbuilds/new.exe\n"));
         },
         L"STATUS_LM_UP2DATE"},
        {"older on the server",
         [](UpdateDlgTest&, LoopbackHttpServer& s) {
             s.AddBody("/versioninfo_lumetraX64", Utf16Le(L"1.2.99.0\nbuilds/new.exe\n"));
         },
         L"STATUS_LM_UP2DATE"},
        {"no version file", [](UpdateDlgTest&, LoopbackHttpServer&) {}, L"ERROR_VERSIONINFO_NOT_FOUND"},
        {"empty version file", [](UpdateDlgTest&, LoopbackHttpServer& s) { s.AddBody("/versioninfo_lumetraX64", ""); },
         L"ERROR_VERSIONINFO_NOT_FOUND"},
        {"missing line 2",
         [](UpdateDlgTest&, LoopbackHttpServer& s) { s.AddBody("/versioninfo_lumetraX64", Utf16Le(L"9.0.0.0\n")); },
         L"ERROR_PATH_NOT_FOUND"},
        {"line 2 leaves the server",
         [](UpdateDlgTest&, LoopbackHttpServer& s) {
             s.AddBody("/versioninfo_lumetraX64", Utf16Le(L"9.0.0.0\nhttp://evil.example/x.exe\n"));
         },
         L"ERROR_PATH_NOT_FOUND"},
        {"program file 404",
         [](UpdateDlgTest&, LoopbackHttpServer& s) {
             s.AddBody("/versioninfo_lumetraX64", Utf16Le(L"9.0.0.0\nbuilds/new.exe\n"));
         },
         L"ERROR_FILE_NOT_FOUND"},
        {"empty body",
         [](UpdateDlgTest& t, LoopbackHttpServer& s) {
             t.ServeUpdate();
             // The later AddBody replaces the program route ServeUpdate added.
             s.AddBody("/builds/new.exe", "");
         },
         L"ERROR_DOWNLOAD_INCOMPLETE"},
        {"short body",
         [&](UpdateDlgTest& t, LoopbackHttpServer& s) {
             t.ServeUpdate();
             // Content-Length announces the full size, but only 3000 bytes follow.
             s.AddRaw("/builds/new.exe", head + "Content-Length: " + std::to_string(program.size()) + "\r\n\r\n" +
                                             program.substr(0, 3000));
         },
         L"ERROR_DOWNLOAD_INCOMPLETE"},
        {"no Content-Length",
         [&](UpdateDlgTest& t, LoopbackHttpServer& s) {
             t.ServeUpdate();
             // Without Content-Length, a body ending at connection close still counts as
             // incomplete.
             s.AddRaw("/builds/new.exe", head + "\r\n" + program);
         },
         L"ERROR_DOWNLOAD_INCOMPLETE"},
        {"tampered file", [](UpdateDlgTest& t, LoopbackHttpServer&) { t.ServeUpdate(L"tampered.dll"); },
         L"ERROR_VERIFICATION"},
        {"signature of another key",
         [](UpdateDlgTest& t, LoopbackHttpServer&) { t.ServeUpdate(L"newer.dll", L"foreign.dll.sig"); },
         L"ERROR_VERIFICATION"},
        {"no signature",
         [](UpdateDlgTest& t, LoopbackHttpServer& s) {
             t.ServeUpdate();
             s.AddBody("/builds/new.exe.sig", "", 404);
         },
         L"ERROR_VERIFICATION"},
        {"version file redirected",
         [](UpdateDlgTest&, LoopbackHttpServer& s) {
             // The redirect is not followed, even though its target holds a valid version file.
             s.AddRaw("/versioninfo_lumetraX64", "HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\n");
             s.AddBody("/elsewhere", Utf16Le(L"9.0.0.0\nbuilds/new.exe\n"));
         },
         L"ERROR_VERSIONINFO_NOT_FOUND"},
        {"signed old build",
         [](UpdateDlgTest& t, LoopbackHttpServer&) { t.ServeUpdate(L"older.dll", L"older.dll.sig"); },
         L"ERROR_NOT_NEWER"},
    };
    for (const auto& c : cases)
    {
        // A fresh server per case, so routes from an earlier case do not leak in.
        m_server = std::make_unique<LoopbackHttpServer>();
        c.serve(*this, *m_server);
        const Outcome outcome = Run(User::Accept);
        EXPECT_EQ(outcome.nResult, IDCANCEL) << c.name;
        EXPECT_EQ(outcome.status, Code(c.statusKey)) << c.name;
        EXPECT_EQ(outcome.leftOver, L"Lumetra.exe") << c.name;
        EXPECT_TRUE(m_launcher.m_programStarts.empty()) << c.name;
    }
}

TEST_F(UpdateDlgTest, AFailedStartIsReportedAndTheDownloadRemoved)
{
    ServeUpdate();
    // The fake reports that the start failed.
    m_launcher.m_bProgramStarts = false;
    const Outcome outcome = Run(User::Accept);
    EXPECT_EQ(outcome.nResult, IDCANCEL);
    EXPECT_EQ(outcome.status, Code(L"ERROR_UPDATE_START"));
    EXPECT_EQ(outcome.leftOver, L"Lumetra.exe");
}

TEST_F(UpdateDlgTest, CancelAtEveryStageLeavesNothingBehind)
{
    // A server that never answers: cancelled while connecting, then left to
    // run into its time-out.
    LoopbackHttpServer silent(true);
    Outcome outcome = Run(User::CancelConnecting, &silent);
    EXPECT_EQ(outcome.nResult, IDCANCEL);
    // The same silent server, now left to run into the 2000 ms receive time-out, which ends in an
    // error status.
    outcome = Run(User::Accept, &silent);
    EXPECT_EQ(outcome.nResult, IDCANCEL);
    EXPECT_EQ(outcome.status.rfind(L"Error: ", 0), 0u) << outcome.status;

    // A slow body, cancelled in the middle of the download.
    ServeUpdate();
    // 1000000 is the announced size, which shows up in the progress text checked below.
    m_server->AddTrickle("/builds/new.exe", std::string(512, 'x'), 50, 1000000);
    outcome = Run(User::CancelDownload);
    EXPECT_EQ(outcome.nResult, IDCANCEL);
    EXPECT_EQ(outcome.status.find(L"bytes of 1000000 bytes downloaded") != std::wstring::npos, true) << outcome.status;
    EXPECT_EQ(outcome.leftOver, L"Lumetra.exe");
    EXPECT_TRUE(m_launcher.m_programStarts.empty());
}

// Cancel does not wait for the server: the time-outs here are far longer
// than the server could hold the dialog otherwise.
TEST_F(UpdateDlgTest, CancelEndsTheDialogWhateverTheServerDoes)
{
    const struct
    {
        const char* name;
        std::function<void(LoopbackHttpServer&)> serve;
    } cases[] = {
        {"headers a byte a second",
         [](LoopbackHttpServer& s) { s.AddEndless("/versioninfo_lumetraX64", "HTTP/1.0 200 OK\r\nX: ", "a", 1000); }},
        {"body a byte a second", [](LoopbackHttpServer& s) { s.AddTrickle("/versioninfo_lumetraX64", "9", 1000); }},
        {"no answer", [](LoopbackHttpServer& s) { s.AddSilence("/versioninfo_lumetraX64"); }},
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server;
        c.serve(server);
        // A 60 s receive time-out, so only Cancel can end the dialog within the 3000 ms checked
        // below.
        const Outcome outcome = Run(User::CancelAsking, &server, 60000);
        EXPECT_EQ(outcome.nResult, IDCANCEL) << c.name;
        EXPECT_LT(outcome.nCancelToEndMs, 3000u) << c.name;
        EXPECT_EQ(outcome.leftOver, L"Lumetra.exe") << c.name;
    }
}

TEST_F(UpdateDlgTest, WithoutAnUpdateServerNothingIsAsked)
{
    CUpdateDlg dlg;
    EXPECT_TRUE(dlg.m_strServer.IsEmpty());
    // A full URL on another host is still treated as having no update server.
    dlg.m_strServer = L"http://evil.example/";
    Script script;
    Outcome outcome;
    script.pDlg = &dlg;
    script.pOutcome = &outcome;
    g_pScript = &script;
    // The script keeps its default user, Accept, whose path never touches the unset server
    // pointer.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ActAsUser);
    EXPECT_EQ(dlg.DoModal(&m_language), IDCANCEL);
    ::KillTimer(nullptr, timer);
    g_pScript = nullptr;
    EXPECT_EQ(outcome.status, Code(L"ERROR_NO_UPDATE_SERVER"));
}

// An external language file is outside input: its texts are filled, never
// handed to printf, and take no more values than the dialog gives.
TEST_F(UpdateDlgTest, LanguageTextsWithStrayPlaceholdersAreFilledNotFormatted)
{
    // Each text has more placeholders than the dialog fills, plus %n.
    ASSERT_EQ(S_OK, LoadLanguageText(m_language, "[Code]\n"
                                                 "VERSION_INFO=%s to %s %s %n\n"
                                                 "STATUS_DOWNLOAD=%s bytes of %s bytes %s %n\n"
                                                 "ERROR=Error: %s %s %n\n"));
    LoopbackHttpServer silent(true);
    std::wstring status = Run(User::Accept, &silent).status;
    EXPECT_EQ(status.rfind(L"Error: ", 0), 0u) << status;
    // The dialog fills one value into the error text; the remaining " %s %n" stays literal at its
    // end.
    EXPECT_EQ(status.substr(status.size() - 6), L" %s %n") << status;

    ServeUpdate();
    m_server->AddTrickle("/builds/new.exe", std::string(512, 'x'), 50, 1000000);
    status = Run(User::CancelDownload).status;
    // Progress fills two values; the third %s and the %n stay literal.
    EXPECT_NE(status.find(L" bytes of 1000000 bytes %s %n"), std::wstring::npos) << status;

    m_server = std::make_unique<LoopbackHttpServer>();
    ServeUpdate();
    // With these texts a normal update still completes.
    EXPECT_EQ(Run(User::Accept).nResult, IDOK);
}
