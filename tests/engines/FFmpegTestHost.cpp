/*
 * Support for the engine tests: it finds the fixture folder, the dead drive and the dead share
 * through environment variables, sends orders to those drives by looking up fixed names on them,
 * and opens engines into one host window made for the whole process. EngineHost::Open puts a
 * wrapper in front of the caller's picture callback, so every shown picture goes into the
 * PictureLog before it is passed on. The PictureLog is filled from the engine's side while the
 * test reads it through PumpUntil, so each access takes its lock. ScratchTrace gives the engine a
 * trace log in a temp file, and Text reads that file back while it is still open for writing.
 */
#include "tests/engines/FFmpegTestHost.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

constexpr RECT kVideoArea{0, 0, 320, 240};

HWND HostWindow()
{
    // The window class is registered and the window is made only on the first call; the window
    // then lives until the process ends and belongs to that first calling thread.
    static HWND host = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FFmpegTestHost";
        RegisterClassW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"engine host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 320,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return host;
}

} // namespace

void PictureLog::Add(const FFmpegShownPicture& picture)
{
    // Add runs from the engine's picture callback while the test thread calls Count or Pictures,
    // so all three take the same lock.
    std::lock_guard<std::mutex> lock(m_lock);
    m_pictures.push_back(picture);
}

std::vector<FFmpegShownPicture> PictureLog::Pictures() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pictures;
}

size_t PictureLog::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pictures.size();
}

CString FixtureFolder()
{
    wchar_t folder[MAX_PATH];
    // GetEnvironmentVariableW returns 0 when the variable is unset, or the size it needs when the
    // buffer is too small (a 300-character path returns 301); both cases mean no fixtures.
    const DWORD length = GetEnvironmentVariableW(L"LUMETRA_ENGINE_FIXTURES", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return CString();
    CString path(folder);
    // Given "D:/fx", the result is "D:\fx\", so FixturePath can append a file name directly.
    path.Replace(L'/', L'\\');
    if (path.Right(1) != L"\\")
        path += L'\\';
    return path;
}

CString FixturePath(const wchar_t* name)
{
    // When no fixtures are set, the result is the bare name; the tests check SKIP_WITHOUT_FIXTURES
    // first.
    return FixtureFolder() + name;
}

CString DeadDrive()
{
    wchar_t drive[16];
    const DWORD length = GetEnvironmentVariableW(L"LUMETRA_DEAD_DRIVE", drive, 16);
    if (length == 0 || length >= 16)
        return CString();
    // Its listing answers; only reads never do.
    if (GetFileAttributesW(CString(drive) + L"\\hang.m3u") == INVALID_FILE_ATTRIBUTES)
        return CString();
    return CString(drive);
}

// The drive takes the looking up of these names as orders.
DeadDriveHanging::DeadDriveHanging()
{
    const CString drive = DeadDrive();
    // When no dead drive is set up, nothing is sent and the object does nothing.
    if (!drive.IsEmpty())
        GetFileAttributesW(drive + L"\\hang");
}

void DeadDriveHanging::Release()
{
    const CString drive = DeadDrive();
    if (!drive.IsEmpty())
        GetFileAttributesW(drive + L"\\release");
}

namespace
{

// The folder of the mount that holds the share, where its orders are looked up.
CString DeadShareOrders()
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LUMETRA_DEAD_SHARE_ORDERS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return CString();
    CString path(folder);
    path.Replace(L'/', L'\\');
    return path;
}

} // namespace

CString DeadShare()
{
    wchar_t drive[16];
    const DWORD length = GetEnvironmentVariableW(L"LUMETRA_DEAD_SHARE", drive, 16);
    // A share without an orders folder counts as absent, because its hang and release orders could
    // not be sent.
    if (length == 0 || length >= 16 || DeadShareOrders().IsEmpty())
        return CString();
    // The share itself answers; what is in it never does.
    const DWORD attributes = GetFileAttributesW(CString(drive) + L"\\");
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return CString();
    return CString(drive);
}

DeadShareHanging::DeadShareHanging()
{
    if (!DeadShare().IsEmpty())
        GetFileAttributesW(DeadShareOrders() + L"\\hang");
}

void DeadShareHanging::Release()
{
    if (!DeadShare().IsEmpty())
        GetFileAttributesW(DeadShareOrders() + L"\\release");
}

CString CopyToOtherDrive(const wchar_t* name)
{
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"clp", 0, file);
    // GetTempFileNameW creates an empty file such as "clp1A2.tmp"; the copy gets that name plus
    // the fixture's extension ("clp1A2.tmp.mkv"), and the empty file is deleted. A name with no
    // dot gives -1 + 1 = 0, so the whole name is appended.
    CString copy = CString(file) + L"." + CString(name).Mid(CString(name).ReverseFind(L'.') + 1);
    DeleteFileW(file);
    if (!CopyFileW(FixturePath(name), copy, FALSE))
        return CString();
    return copy;
}

ScratchTrace::ScratchTrace()
{
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"trc", 0, file);
    m_strPath = file;
    m_pDebugDlg = std::make_unique<CDebugDlg>(m_strPath);
}

ScratchTrace::~ScratchTrace()
{
    // The log's writer goes first, and only then is its file deleted.
    m_pDebugDlg.reset();
    DeleteFileW(m_strPath);
}

CString ScratchTrace::Text() const
{
    // The log is UTF-16LE without a byte-order mark, still open for writing.
    HANDLE file =
        CreateFileW(m_strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CString();
    // The byte size is halved into characters, so an odd trailing byte is dropped; only the
    // characters actually read are kept.
    std::wstring text(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    return CString(text.c_str(), static_cast<int>(read / sizeof(wchar_t)));
}

EngineHost::EngineHost()
{
    settings.m_bKeepWindowSize = FALSE;
}

std::unique_ptr<FFmpeg> EngineHost::Open(const CString& path, FFmpegOptions options)
{
    auto forward = options.onPictureShown;
    // The wrapper captures this, so the host must outlive every picture report of the engine it
    // opened.
    options.onPictureShown = [this, forward](const FFmpegShownPicture& picture) {
        pictures.Add(picture);
        if (forward)
            forward(picture);
    };
    return std::make_unique<FFmpeg>(trace.Get(), GetModuleHandleW(nullptr), HostWindow(), &settings,
                                    CString(L"Lumetra"), path, RGB(0, 0, 0), nullptr, kVideoArea, kVideoArea, options);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition())
            return true;
        // The unsigned subtraction stays correct when GetTickCount wraps around. Because the
        // condition is checked before this, it is tested at least once even with a timeout of 0.
        if (GetTickCount() - start >= static_cast<DWORD>(timeoutMs))
            return false;
        Sleep(10);
    }
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

double SecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

FFmpegOptions StalledReader(const std::shared_ptr<std::atomic<bool>>& released)
{
    FFmpegOptions options;
    options.readPacket = [released](AVFormatContext* pFormat, AVPacket* pPacket) {
        // The shared flag stays alive even if this reader runs on after the test has ended.
        while (!*released)
            Sleep(5);
        return av_read_frame(pFormat, pPacket);
    };
    return options;
}
