#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A web server on 127.0.0.1 for tests, answering one connection at a time.
// Each path has a reply: a body sent whole with a status, after an optional
// delay; a stream that sends its bytes and then goes silent with the
// connection left open; or an endless trickle. Unknown paths get 404. With
// bNeverAnswer the server listens but accepts no connection at all. Every
// wait ends when the server is destroyed, and a trickle after kMaxTrickleMs.
class LoopbackHttpServer
{
public:
    static constexpr int kMaxTrickleMs = 30000;

    explicit LoopbackHttpServer(bool bNeverAnswer = false);
    ~LoopbackHttpServer();

    void AddBody(const std::string& path, std::string body, int status = 200, int delayMs = 0);
    void AddStalledStream(const std::string& path, std::string bytes);
    // A 200 reply whose body comes `bytes` at a time, every intervalMs, until
    // the client goes; without length unless announcedLength is given.
    void AddTrickle(const std::string& path, std::string bytes, int intervalMs, size_t announcedLength = 0);
    // A reply sent exactly as given, status line and headers included (a
    // body shorter than its Content-Length, none at all...), then the close,
    // or with bHold no close: the connection stays open until the server goes.
    void AddRaw(const std::string& path, std::string response, bool bHold = false);
    // Sends bytes as they stand, then resets the connection.
    void AddReset(const std::string& path, std::string bytes);
    // Sends head as it stands, then piece every intervalMs (0: as fast as the
    // client takes it) until the client goes or kMaxTrickleMs have passed:
    // headers that never end, a flood of them, a body without end.
    void AddEndless(const std::string& path, std::string head, std::string piece, int intervalMs);
    // Takes the request and answers nothing, with the connection left open.
    void AddSilence(const std::string& path);
    int Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::wstring Url(const std::string& path) const;

    // Connections accepted so far, and the head of each request received.
    int ConnectionCount() const { return m_nConnections; }
    std::vector<std::string> Requests() const;

private:
    enum class ReplyKind
    {
        Whole,
        Stall,
        Trickle,
        Raw,
        HeldRaw,
        Reset,
        Endless,
        Silence,
    };
    struct Reply
    {
        std::string bytes;
        ReplyKind kind = ReplyKind::Whole;
        int status = 200;
        int delayMs = 0;            // Whole: before the reply; Trickle: between pieces
        size_t announcedLength = 0; // Trickle: the Content-Length sent, 0 for none
        std::string piece;          // Endless
    };

    // Winsock's SOCKET, kept out of this header so that it can follow windows.h.
    using Socket = std::uintptr_t;

    void Serve();
    void Answer(Socket connection);
    // False when the server stopped during the wait.
    bool Wait(int ms) const;

    Socket m_listener = ~Socket(0);
    int m_nPort = 0;
    std::map<std::string, Reply> m_replies;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    mutable std::mutex m_requestsLock;
    std::vector<std::string> m_requests;
    std::vector<Socket> m_stalled; // kept open until the server goes
    std::thread m_thread;
};

std::string ReadWholeFile(const wchar_t* path);
