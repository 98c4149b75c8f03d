#pragma once

#include <winsock2.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A web server on 127.0.0.1 for the engine tests. Each path has a reply:
// a body sent whole, or a stream that sends its bytes and then goes silent
// with the connection left open. Unknown paths get 404. With
// bNeverAnswer the server listens but accepts no connection at all.
class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(bool bNeverAnswer = false);
    ~LoopbackHttpServer();

    void AddBody(const std::string& path, std::string body);
    void AddStalledStream(const std::string& path, std::string bytes);
    // "http://127.0.0.1:<port>" followed by the path.
    std::wstring Url(const std::string& path) const;

private:
    struct Reply
    {
        std::string bytes;
        bool bStall;
    };

    void Serve();
    void Answer(SOCKET connection);

    SOCKET m_listener = INVALID_SOCKET;
    int m_nPort = 0;
    std::map<std::string, Reply> m_replies;
    std::atomic<bool> m_bStop{false};
    std::vector<SOCKET> m_stalled;  // kept open until the server goes
    std::thread m_thread;
};

std::string ReadWholeFile(const wchar_t* path);
