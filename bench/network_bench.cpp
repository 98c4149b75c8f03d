// How long a misbehaving server holds the real player: Lumetra.exe starts
// with an address served by a loopback server that misbehaves in one way (with
// LUMETRA_SILENT_NAME set, also with names that no name server answers); a
// remote query every 100 ms tells when the window answers. Prints, per
// server, the longest time the window gave no answer, how long WM_CLOSE then
// took to end the process and the process's peak working set, against the
// 30 s the window may be held at most and against a server that answers
// at once. Usage: network_bench LUMETRA_EXE [NAME...]
#include <winsock2.h>

#include <windows.h>
#include <psapi.h>

#include "core/RunningInstance.h"
#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const UINT kRemoteMessage = WM_APP + 5;
const WPARAM kQueryVersion = 10;
const double kBoundSeconds = 30.0;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

bool Answers(HWND hMain)
{
    DWORD_PTR atom = 0;
    if (!SendMessageTimeoutW(hMain, kRemoteMessage, kQueryVersion, 0, SMTO_NORMAL, 500, &atom))
        return false;
    if (atom)
        GlobalDeleteAtom(static_cast<ATOM>(atom));
    return true;
}

struct Result
{
    double freezeSeconds = -1; // longest stretch without an answer
    double closeSeconds = -1;  // from WM_CLOSE to the end of the process
    double peakMb = 0;
};

Result RunPlayer(const std::wstring& exe, const std::wstring& address)
{
    Result result;
    std::wstring commandLine = L"\"" + exe + L"\" \"" + address + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return result;
    const auto start = Clock::now();
    const auto giveUp = start + std::chrono::seconds(120);
    HWND hMain = nullptr;
    auto lastAnswer = start;
    auto answeringSince = start;
    bool bAnswering = false;
    double longest = 0;
    while (Clock::now() < giveUp && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
    {
        if (!hMain)
        {
            hMain = FindInstanceWindow(process.dwProcessId, kMainWindowClass);
            // Held from the moment the window exists: the start before it
            // is Wine's and the program's, the same for every server.
            if (hMain)
                lastAnswer = Clock::now();
        }
        const auto now = Clock::now();
        if (hMain && Answers(hMain))
        {
            longest = std::max(longest, Seconds(now - lastAnswer));
            lastAnswer = Clock::now();
            if (!bAnswering)
                answeringSince = lastAnswer;
            bAnswering = true;
            // Answering for 4 s in a row after the first 2 s: the open is over.
            if (Seconds(lastAnswer - answeringSince) > 4.0 && Seconds(lastAnswer - start) > 6.0)
                break;
        }
        else
        {
            bAnswering = false;
        }
        Sleep(100);
    }
    longest = std::max(longest, Seconds(Clock::now() - lastAnswer) - 0.1);
    result.freezeSeconds = longest;

    const auto closing = Clock::now();
    if (hMain)
        PostMessageW(hMain, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        result.closeSeconds = Seconds(Clock::now() - closing);
    else
        TerminateProcess(process.hProcess, 1);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
        result.peakMb = counters.PeakWorkingSetSize / (1024.0 * 1024.0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::string Noise(size_t size)
{
    std::string noise(size, '\0');
    unsigned seed = 12345;
    for (char& c : noise)
    {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    return noise;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: network_bench LUMETRA_EXE [NAME...]\n");
        return 2;
    }
    SetEnvironmentVariableW(L"http_proxy", nullptr);
    const std::wstring exe = argv[1];

    LoopbackHttpServer server;
    LoopbackHttpServer silentHost(true);
    const std::string filler(64 * 1024, 'x');
    std::string headerLine = "X-Flood: " + std::string(200, 'a') + "\r\n";
    std::string headerFlood;
    while (headerFlood.size() < 64 * 1024)
        headerFlood += headerLine;
    std::string sixSilent;
    for (int n = 1; n <= 6; ++n)
        sixSilent += "http://127.0.0.1:" + std::to_string(silentHost.Port()) + "/entry" + std::to_string(n) + ".ts\r\n";
    server.AddBody("/quick.m3u", "http://127.0.0.1:" + std::to_string(server.Port()) + "/missing.ts\r\n");
    server.AddRaw("/loop.m3u", "HTTP/1.0 302 Found\r\nLocation: /loop.m3u\r\nContent-Length: 0\r\n\r\n");
    server.AddEndless("/slow-head.m3u", "HTTP/1.0 200 OK\r\nX-Slow: ", "a", 100);
    server.AddEndless("/flood.m3u", "HTTP/1.0 200 OK\r\n", headerFlood, 0);
    server.AddEndless("/heavy.m3u", "HTTP/1.0 302 Found\r\nLocation: /quick.m3u\r\nContent-Length: 1000000000\r\n\r\n",
                      filler, 0);
    server.AddTrickle("/slow.m3u", "h", 500);
    server.AddBody("/six.m3u", sixSilent);
    server.AddTrickle("/trickle.ts", "G", 1000);
    server.AddEndless("/noise.ts", "HTTP/1.0 200 OK\r\n\r\n", Noise(64 * 1024), 0);
    server.AddBody("/self.m3u8",
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + Narrow(server.Url("/self.m3u8")) + "\n");
    const std::wstring silent = L"127.0.0.1:" + std::to_wstring(silentHost.Port());

    struct Case
    {
        const char* name;
        std::wstring address;
    };
    std::vector<Case> cases = {
        {"quick-404", server.Url("/quick.m3u")},         {"redirect-loop", server.Url("/loop.m3u")},
        {"slow-headers", server.Url("/slow-head.m3u")},  {"header-flood", server.Url("/flood.m3u")},
        {"heavy-redirect", server.Url("/heavy.m3u")},    {"slow-list", server.Url("/slow.m3u")},
        {"six-silent", server.Url("/six.m3u")},          {"rtsp-silent", L"rtsp://" + silent + L"/live"},
        {"mmsh-silent", L"mmsh://" + silent + L"/live"}, {"udp-quiet", L"udp://127.0.0.1:9"},
        {"media-trickle", server.Url("/trickle.ts")},    {"media-noise", server.Url("/noise.ts")},
        {"hls-self", server.Url("/self.m3u8")},
    };
    // A name only a name server that never answers would know: run under
    // tests/support/silent-name-server.sh, as bench/run.sh does.
    if (const char* silentName = std::getenv("LUMETRA_SILENT_NAME"))
    {
        const std::string name = silentName;
        const std::wstring host(name.begin(), name.end());
        cases.push_back({"silent-name-list", L"http://" + host + L"/list.m3u"});
        cases.push_back({"silent-name-media", L"http://" + host + L"/live.ts"});
    }
    double reference = -1;
    int failures = 0;
    for (const auto& c : cases)
    {
        bool bChosen = argc == 2;
        for (int n = 2; n < argc; ++n)
            bChosen |= Narrow(argv[n]) == c.name;
        if (!bChosen)
            continue;
        const Result result = RunPlayer(exe, c.address);
        if (reference < 0)
            reference = result.freezeSeconds;
        std::printf("network %-15s window held %5.1f s (%.2f of the %.0f s bound, reference %.1f s), "
                    "closed in %5.1f s, peak working set %6.1f MB\n",
                    c.name, result.freezeSeconds, result.freezeSeconds / kBoundSeconds, kBoundSeconds, reference,
                    result.closeSeconds, result.peakMb);
        std::fflush(stdout);
        if (result.freezeSeconds < 0 || result.freezeSeconds > kBoundSeconds || result.closeSeconds < 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
