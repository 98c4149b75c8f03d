/*
 * Exercises CDebugDlg, a trace log that writes each Log call as one UTF-16 line to a file and,
 * once Create has made its window, to a read-only edit control. Each log gets a fixed clock and
 * process id, so every line is predictable, such as "13:05:07.042       1234 text" with the id
 * right-aligned in ten columns. Lines logged before Create still show up in the window. Logs from
 * other threads reach the file at once but the window only after this thread pumps messages, so
 * tests call PumpMessages before reading the window.
 */
#include "core/DebugDlg.h"
#include "resources/resource.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// Only the time of day reaches a log line; the date is fixed so that the whole struct is set.
SYSTEMTIME TimeOfDay(WORD hour, WORD minute, WORD second, WORD milliseconds)
{
    SYSTEMTIME time = {};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 1;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

// The clock lambda captures the time by value and returns it on every call, so all lines of one
// log carry the same stamp; the defaults match the "13:05:07.042       1234" prefix the tests
// expect.
std::unique_ptr<CDebugDlg> MakeTraceLog(const CString& path, SYSTEMTIME time = TimeOfDay(13, 5, 7, 42),
                                        DWORD processId = 1234)
{
    return std::make_unique<CDebugDlg>(
        path, nullptr, [time] { return time; }, processId);
}

// Builds the expected file bytes low byte first from the 16-bit wchar_t units, as a file without a
// byte order mark holds them; characters beyond 16 bits are already surrogate pairs in the
// wstring.
std::string Utf16Le(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t ch : text)
    {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>((ch >> 8) & 0xFF);
    }
    return bytes;
}

// Dispatches everything queued for this thread, which is how text logged from other threads gets
// into the edit control.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring WindowText(const CDebugDlg& dlg)
{
    return dlg.GetDlgItemText(IDC_EDIT1).Str();
}

// Runs a function on a thread of its own; Wait blocks without pumping messages.
class CWorker
{
public:
    explicit CWorker(std::function<void()> work)
        : m_work(std::move(work))
    {
        // The thread starts at once, so m_work has to be set in the initializer list before
        // CreateThread hands out this.
        m_hThread = CreateThread(nullptr, 0, &CWorker::Run, this, 0, nullptr);
    }
    ~CWorker()
    {
        // A worker stuck on our thread gets free once messages flow again.
        while (!Wait(0))
        {
            // Wakes when the thread ends or input arrives; after each pump the loop checks again
            // with Wait(0).
            MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_ALLINPUT);
            PumpMessages();
        }
        // The handle is closed only after the thread has ended, since Run dereferences this until
        // then.
        CloseHandle(m_hThread);
    }
    // True only when the thread ended within the given time; it pumps nothing, so a worker blocked
    // on this thread makes it time out.
    bool Wait(DWORD milliseconds) { return WaitForSingleObject(m_hThread, milliseconds) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<CWorker*>(self)->m_work();
        return 0;
    }

    std::function<void()> m_work;
    HANDLE m_hThread;
};

class DebugDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a scratch file named after the test, so no two tests share one; TearDown
        // deletes it even after a failure.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_strPath = ScratchFilePath(L"LumetraDebugTest_" + CString(test->name()), L".log");
    }
    void TearDown() override { DeleteFileW(m_strPath); }

    CString m_strPath;
};

TEST_F(DebugDlgTest, LogWritesTimeProcessIdAndTextAsUtf16WithoutByteOrderMark)
{
    struct Case
    {
        SYSTEMTIME time;
        DWORD processId;
        const wchar_t* text;
        const wchar_t* line;
    };
    // The %f case shows that the text is written as given, not used as a format, and the empty
    // case still keeps the separating space; the ten-digit id fills the column in which 1234 is
    // padded with six spaces.
    const Case cases[] = {
        {TimeOfDay(13, 5, 7, 42), 1234, L"FFMPEG Init", L"13:05:07.042       1234 FFMPEG Init\r\n"},
        {TimeOfDay(0, 0, 0, 0), 8, L"", L"00:00:00.000          8 \r\n"},
        {TimeOfDay(23, 59, 59, 999), 2147483644, L"CMedia_GetRatio::%f",
         L"23:59:59.999 2147483644 CMedia_GetRatio::%f\r\n"},
        {TimeOfDay(9, 0, 1, 5), 42, L"Größe \u20AC\u03B1", L"09:00:01.005         42 Größe \u20AC\u03B1\r\n"},
    };
    for (const Case& c : cases)
    {
        auto dlg = MakeTraceLog(m_strPath, c.time, c.processId);
        dlg->Log(c.text);
        // The log is destroyed before its file is read; every case reuses the same path, and each
        // new log replaces the old file.
        dlg.reset();
        EXPECT_EQ(Utf16Le(c.line), ReadFileBytes(m_strPath)) << "for " << CString(c.line).ToUtf8();
    }
}

TEST_F(DebugDlgTest, WindowShowsTheSameTextAsTheFile)
{
    auto dlg = MakeTraceLog(m_strPath);
    dlg->Log(L"before the window");
    ASSERT_TRUE(dlg->Create(IDD_DEBUG));
    dlg->Log(L"FFMPEG Init");
    // AppendText adds the text verbatim, with no stamp and no line end of its own, to the window
    // and to the file alike.
    dlg->AppendText(L"Filtername: x\r\n\tinput pin");

    const std::wstring expected = L"13:05:07.042       1234 before the window\r\n"
                                  L"13:05:07.042       1234 FFMPEG Init\r\n"
                                  L"Filtername: x\r\n\tinput pin";
    EXPECT_EQ(expected, WindowText(*dlg));
    EXPECT_EQ(Utf16Le(expected), ReadFileBytes(m_strPath));
}

TEST_F(DebugDlgTest, WindowIsTheDebugToolWindowWithAReadOnlyScrollingEdit)
{
    auto dlg = MakeTraceLog(m_strPath);
    ASSERT_TRUE(dlg->Create(IDD_DEBUG));

    EXPECT_EQ(L"Debug", dlg->GetWindowText().Str());
    EXPECT_TRUE(dlg->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(dlg->IsWindowVisible()); // the owner shows it
    // 282 by 217 dialog units are converted to pixels with the dialog's font; only right and
    // bottom are compared, as a client rectangle starts at 0,0.
    RECT expected = {0, 0, 282, 217};
    MapDialogRect(*dlg, &expected);
    RECT client;
    dlg->GetClientRect(&client);
    EXPECT_EQ(expected.right, client.right);
    EXPECT_EQ(expected.bottom, client.bottom);

    const HWND edit = GetDlgItem(*dlg, IDC_EDIT1);
    const DWORD required = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE));
    EXPECT_EQ(required, style & required);
    // The dialog manager draws an edit's border as a sunken client edge.
    EXPECT_TRUE((style & WS_BORDER) || (GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
}

TEST_F(DebugDlgTest, NewLogReplacesThePreviousRunsFile)
{
    MakeTraceLog(m_strPath)->Log(L"first run, a longer line than the next one");
    MakeTraceLog(m_strPath)->Log(L"second");
    // The shorter second line leaves no tail of the first run's longer line, so the file is
    // recreated rather than overwritten in place.
    EXPECT_EQ(Utf16Le(L"13:05:07.042       1234 second\r\n"), ReadFileBytes(m_strPath));
}

TEST_F(DebugDlgTest, SecondInstanceTracesOnlyIntoItsWindowWhileTheFirstHoldsTheFile)
{
    auto first = MakeTraceLog(m_strPath, TimeOfDay(1, 2, 3, 4), 100);
    first->Log(L"first");

    auto second = MakeTraceLog(m_strPath, TimeOfDay(1, 2, 3, 4), 200);
    ASSERT_TRUE(second->Create(IDD_DEBUG));
    second->Log(L"second");

    // The second log opens a path the first still holds; its line reaches only its own window, and
    // the file keeps the first log's line alone.
    EXPECT_EQ(L"01:02:03.004        200 second\r\n", WindowText(*second));
    EXPECT_EQ(Utf16Le(L"01:02:03.004        100 first\r\n"), ReadFileBytes(m_strPath));
}

TEST_F(DebugDlgTest, FailingFileWriteEndsFileTracingButNotTheWindow)
{
    // A pipe whose reading end goes away makes every later write fail.
    CString pipePath;
    // The process id keeps the pipe names of parallel test runs apart; this single-instance
    // inbound pipe is the reading end, and the log opens its path as its file.
    pipePath.Format(L"\\\\.\\pipe\\LumetraDebugTest_%lu", GetCurrentProcessId());
    HANDLE reader = CreateNamedPipeW(pipePath, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 4096, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    auto dlg = MakeTraceLog(pipePath);
    ASSERT_TRUE(dlg->Create(IDD_DEBUG));
    dlg->Log(L"reaches the pipe");
    CloseHandle(reader);

    dlg->Log(L"write fails");
    dlg->Log(L"after the failure");

    // All three lines reach the window, the one whose write failed and the one after it included,
    // although the file is no longer written.
    EXPECT_EQ(L"13:05:07.042       1234 reaches the pipe\r\n"
              L"13:05:07.042       1234 write fails\r\n"
              L"13:05:07.042       1234 after the failure\r\n",
              WindowText(*dlg));
}

TEST_F(DebugDlgTest, WorkerLogsWithoutWaitingForABlockedUserInterfaceThread)
{
    auto dlg = MakeTraceLog(m_strPath);
    ASSERT_TRUE(dlg->Create(IDD_DEBUG));

    {
        // Like the engine's destructor joining its video thread: this thread
        // waits and pumps nothing.
        CWorker video([&] {
            for (int i = 0; i < 3; ++i)
                dlg->Log(L"FFMPEG:VIDEO_NOFIRSTPACKET!!!");
        });
        // A worker that blocked on a send to the window would not finish here, since this thread
        // pumps nothing while it waits.
        ASSERT_TRUE(video.Wait(10000)) << "the worker waited for the user-interface thread";
    }

    std::wstring line = L"13:05:07.042       1234 FFMPEG:VIDEO_NOFIRSTPACKET!!!\r\n";
    // The file already holds all three lines, written on the worker's thread, while the window
    // stays empty until messages are pumped.
    EXPECT_EQ(Utf16Le(line + line + line), ReadFileBytes(m_strPath));
    EXPECT_EQ(L"", WindowText(*dlg));

    PumpMessages();
    EXPECT_EQ(line + line + line, WindowText(*dlg));
}

TEST_F(DebugDlgTest, LinesFromTwoThreadsNeverInterleave)
{
    auto dlg = MakeTraceLog(m_strPath);
    ASSERT_TRUE(dlg->Create(IDD_DEBUG));
    // Many long lines per thread make overlapping writes likely unless each line is written as one
    // unit.
    const int linesPerThread = 1500;
    const std::wstring padding(40, L'.');
    auto writer = [&](wchar_t name) {
        // The inner lambda captures name by value because writer's parameter ends with the call;
        // everything else is captured by reference and outlives both workers.
        return [&, name] {
            for (int i = 0; i < linesPerThread; ++i)
            {
                CString text;
                text.Format(L"thread %c line %i %s", name, i, padding.c_str());
                dlg->Log(text);
            }
        };
    };
    {
        CWorker a(writer(L'A'));
        CWorker b(writer(L'B'));
        ASSERT_TRUE(a.Wait(60000));
        ASSERT_TRUE(b.Wait(60000));
    }

    // Every line whole, and each thread's lines in their own order.
    const std::string bytes = ReadFileBytes(m_strPath);
    // The file must hold whole 16-bit units before it is read as wchar_t text.
    ASSERT_EQ(0u, bytes.size() % 2);
    const std::wstring content(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    int next[2] = {0, 0};
    size_t start = 0;
    // Each line must be the fixed prefix, a thread letter and that thread's next index, so a torn
    // or reordered line fails at once.
    for (size_t end; (end = content.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    {
        const std::wstring line = content.substr(start, end - start);
        const std::wstring prefix = L"13:05:07.042       1234 thread ";
        ASSERT_EQ(prefix, line.substr(0, prefix.size())) << CString(line.c_str()).ToUtf8();
        const wchar_t name = line[prefix.size()];
        ASSERT_TRUE(name == L'A' || name == L'B') << CString(line.c_str()).ToUtf8();
        const int index = name - L'A';
        CString expected;
        expected.Format(L"%s%c line %i %s", prefix.c_str(), name, next[index]++, padding.c_str());
        ASSERT_EQ(expected.Str(), line);
    }
    // start equal to the size means the file ends with a complete line and holds no fragment.
    EXPECT_EQ(content.size(), start);
    EXPECT_EQ(linesPerThread, next[0]);
    EXPECT_EQ(linesPerThread, next[1]);

    PumpMessages();
    // After pumping, the window holds exactly the file's content, in the same order.
    EXPECT_EQ(content, WindowText(*dlg));
}

} // namespace
