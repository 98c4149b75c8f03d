/*
 * Serves scripted HTTP replies from a loopback socket. The constructor binds and listens, then a
 * background thread accepts one connection at a time and answers it. The destructor closes the
 * listener to end that thread before closing the stalled connections it kept open.
 */
#include "tests/engines/LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <cstdio>

LoopbackHttpServer::LoopbackHttpServer(bool bNeverAnswer)
{
    WSADATA data;
    // Paired with WSACleanup in the destructor. Winsock counts these calls, so several servers can
    // exist at once.
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A port left at zero makes bind pick a free one, which getsockname then reads back into
    // m_nPort.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 8);
    int length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_nPort = ntohs(address.sin_port);
    if (!bNeverAnswer)
        m_thread = std::thread(&LoopbackHttpServer::Serve, this);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_bStop = true;
    // Closing the listener makes the blocked accept fail, which ends Serve so the join can finish.
    closesocket(m_listener);
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, since the serving thread is the one that adds to m_stalled.
    for (SOCKET connection : m_stalled)
        closesocket(connection);
    WSACleanup();
}

void LoopbackHttpServer::AddBody(const std::string& path, std::string body)
{
    m_replies[path] = {std::move(body), false};
}

void LoopbackHttpServer::AddStalledStream(const std::string& path, std::string bytes)
{
    m_replies[path] = {std::move(bytes), true};
}

std::wstring LoopbackHttpServer::Url(const std::string& path) const
{
    return L"http://127.0.0.1:" + std::to_wstring(m_nPort) + std::wstring(path.begin(), path.end());
}

void LoopbackHttpServer::Serve()
{
    while (!m_bStop) {
        SOCKET connection = accept(m_listener, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return;
        Answer(connection);
    }
}

void LoopbackHttpServer::Answer(SOCKET connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        request.append(buffer, received);
    }
    // For "GET /a.ts HTTP/1.0", pathStart is 4 and the path is "/a.ts". With no space at all, find
    // gives npos, pathStart wraps to 0 and the whole request becomes the path.
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

    const auto reply = m_replies.find(path);
    std::string answer;
    if (reply == m_replies.end())
        answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    else if (reply->second.bStall)
        answer = "HTTP/1.0 200 OK\r\nContent-Type: video/MP2T\r\n\r\n" + reply->second.bytes;
    else
        answer = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(reply->second.bytes.size())
                 + "\r\n\r\n" + reply->second.bytes;
    send(connection, answer.data(), static_cast<int>(answer.size()), 0);

    // A stalled reply has no Content-Length and its connection stays open, so the client keeps
    // waiting for bytes that never come.
    if (reply != m_replies.end() && reply->second.bStall) {
        m_stalled.push_back(connection);
        return;
    }
    shutdown(connection, SD_SEND);
    closesocket(connection);
}

std::string ReadWholeFile(const wchar_t* path)
{
    std::string bytes;
    if (FILE* file = _wfopen(path, L"rb")) {
        char buffer[65536];
        size_t read;
        while ((read = fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, read);
        fclose(file);
    }
    return bytes;
}
