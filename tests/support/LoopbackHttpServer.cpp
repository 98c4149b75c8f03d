/*
 * Runs a loopback HTTP test server. The constructor binds a listener, and one thread in Serve
 * accepts connections in turn. For each connection, Answer reads the request head, records it,
 * looks up its path in m_replies and sends the reply set for that kind. Connections meant to stay
 * open are parked in m_stalled and closed only by the destructor. Every delay goes through Wait,
 * so destroying the server cuts each one short. winsock2.h comes first so that it precedes any
 * windows.h.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/support/LoopbackHttpServer.h"

#include <chrono>
#include <cstdio>

// Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
// back. With bNeverAnswer no thread starts, so clients sit in the backlog of 8 and are never
// accepted.
LoopbackHttpServer::LoopbackHttpServer(bool bNeverAnswer)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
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

// m_bStop is set first so that any Wait under way returns false. Closing the listener makes a
// blocked accept fail, which ends Serve. The join comes before the parked sockets are closed
// because the serving thread adds to m_stalled.
LoopbackHttpServer::~LoopbackHttpServer()
{
    m_bStop = true;
    closesocket(m_listener);
    if (m_thread.joinable())
        m_thread.join();
    for (Socket connection : m_stalled)
        closesocket(connection);
    WSACleanup();
}

// Each Add call replaces whatever reply the path already had, since the map holds one reply per
// path.
void LoopbackHttpServer::AddBody(const std::string& path, std::string body, int status, int delayMs)
{
    m_replies[path] = {std::move(body), ReplyKind::Whole, status, delayMs, 0, {}};
}

void LoopbackHttpServer::AddStalledStream(const std::string& path, std::string bytes)
{
    m_replies[path] = {std::move(bytes), ReplyKind::Stall, 200, 0, 0, {}};
}

void LoopbackHttpServer::AddTrickle(const std::string& path, std::string bytes, int intervalMs, size_t announcedLength)
{
    m_replies[path] = {std::move(bytes), ReplyKind::Trickle, 200, intervalMs, announcedLength, {}};
}

void LoopbackHttpServer::AddRaw(const std::string& path, std::string response, bool bHold)
{
    m_replies[path] = {std::move(response), bHold ? ReplyKind::HeldRaw : ReplyKind::Raw, 200, 0, 0, {}};
}

void LoopbackHttpServer::AddReset(const std::string& path, std::string bytes)
{
    m_replies[path] = {std::move(bytes), ReplyKind::Reset, 200, 0, 0, {}};
}

// For Endless, bytes holds the head sent once, piece is what repeats, and delayMs is the interval
// between pieces.
void LoopbackHttpServer::AddEndless(const std::string& path, std::string head, std::string piece, int intervalMs)
{
    Reply reply;
    reply.bytes = std::move(head);
    reply.kind = ReplyKind::Endless;
    reply.delayMs = intervalMs;
    reply.piece = std::move(piece);
    m_replies[path] = std::move(reply);
}

void LoopbackHttpServer::AddSilence(const std::string& path)
{
    Reply reply;
    reply.kind = ReplyKind::Silence;
    m_replies[path] = std::move(reply);
}

// Each byte of the path becomes one wide character.
std::wstring LoopbackHttpServer::Url(const std::string& path) const
{
    return L"http://127.0.0.1:" + std::to_wstring(m_nPort) + std::wstring(path.begin(), path.end());
}

std::vector<std::string> LoopbackHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_requestsLock);
    return m_requests;
}

// Polls every 10 ms, so a stop is seen within about that long. A zero or negative ms skips the
// loop and just reports whether the server has stopped.
bool LoopbackHttpServer::Wait(int ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        if (m_bStop)
            return false;
        Sleep(10);
    }
    return !m_bStop;
}

// The count rises before Answer, so ConnectionCount already includes a connection that is still
// being answered.
void LoopbackHttpServer::Serve()
{
    while (!m_bStop)
    {
        SOCKET connection = accept(m_listener, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return;
        ++m_nConnections;
        Answer(connection);
    }
}

void LoopbackHttpServer::Answer(Socket connection)
{
    std::string request;
    char buffer[4096];
    // Reads only up to the blank line that ends the headers and ignores any request body. End of
    // stream or an error stops the loop with whatever arrived.
    while (request.find("\r\n\r\n") == std::string::npos)
    {
        const int received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        request.append(buffer, received);
    }
    {
        std::lock_guard<std::mutex> lock(m_requestsLock);
        m_requests.push_back(request.substr(0, request.find("\r\n\r\n")));
    }
    // The path lies between the first two spaces of the request line: "GET /a.ts HTTP/1.1" gives
    // "/a.ts".
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

    const auto found = m_replies.find(path);
    if (found == m_replies.end())
    {
        const std::string answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        send(connection, answer.data(), static_cast<int>(answer.size()), 0);
    }
    else
    {
        const Reply& reply = found->second;
        if (reply.kind == ReplyKind::Whole)
        {
            // The reason phrase is always "Reply" whatever the status, and Content-Length is the
            // exact body size.
            const std::string answer = "HTTP/1.0 " + std::to_string(reply.status) +
                                       " Reply\r\nContent-Length: " + std::to_string(reply.bytes.size()) + "\r\n\r\n" +
                                       reply.bytes;
            // A client that leaves in the middle of a large body must not
            // hold the server.
            const DWORD sendTimeoutMs = 5000;
            setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
                       sizeof sendTimeoutMs);
            // If the server stops during the delay, nothing is sent.
            if (Wait(reply.delayMs))
                send(connection, answer.data(), static_cast<int>(answer.size()), 0);
        }
        else if (reply.kind == ReplyKind::Raw)
        {
            send(connection, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0);
        }
        else if (reply.kind == ReplyKind::HeldRaw)
        {
            send(connection, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0);
            // Returning here skips the shutdown and close at the end, so the connection stays open
            // until the destructor.
            m_stalled.push_back(connection);
            return;
        }
        else if (reply.kind == ReplyKind::Reset)
        {
            send(connection, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0);
            // Long enough for the client to have read what came before.
            Wait(300);
            // A linger of zero seconds makes closesocket reset the connection instead of closing
            // it gracefully.
            const linger abort = {1, 0};
            setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
            closesocket(connection);
            return;
        }
        else if (reply.kind == ReplyKind::Silence)
        {
            m_stalled.push_back(connection);
            return;
        }
        else if (reply.kind == ReplyKind::Endless)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxTrickleMs);
            // A client that stops reading without closing must not hold the server.
            const DWORD sendTimeoutMs = 2000;
            setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
                       sizeof sendTimeoutMs);
            // An empty head sends zero bytes and still counts as sent, but each piece must send at
            // least one byte. The 2 s send timeout ends the loop once the client stops reading.
            bool bSent = send(connection, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0) >= 0;
            while (bSent && std::chrono::steady_clock::now() < end && !m_bStop && Wait(reply.delayMs))
                bSent = send(connection, reply.piece.data(), static_cast<int>(reply.piece.size()), 0) > 0;
        }
        else if (reply.kind == ReplyKind::Stall)
        {
            // Without a Content-Length the client cannot tell where the body ends, and the
            // connection is parked open.
            const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: video/MP2T\r\n\r\n" + reply.bytes;
            send(connection, answer.data(), static_cast<int>(answer.size()), 0);
            m_stalled.push_back(connection);
            return;
        }
        else
        {
            // The same bytes are sent again after every interval, not split up. For example, an
            // intervalMs of 100 allows up to about 300 sends within kMaxTrickleMs.
            std::string head = "HTTP/1.0 200 OK\r\n";
            if (reply.announcedLength > 0)
                head += "Content-Length: " + std::to_string(reply.announcedLength) + "\r\n";
            head += "\r\n";
            send(connection, head.data(), static_cast<int>(head.size()), 0);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxTrickleMs);
            while (std::chrono::steady_clock::now() < end && Wait(reply.delayMs))
            {
                if (send(connection, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0) <= 0)
                    break;
            }
        }
    }
    // The send shutdown ends the reply for the client after the queued bytes, before the socket is
    // closed.
    shutdown(connection, SD_SEND);
    closesocket(connection);
}

// A file that cannot be opened reads as an empty string.
std::string ReadWholeFile(const wchar_t* path)
{
    std::string bytes;
    if (FILE* file = _wfopen(path, L"rb"))
    {
        char buffer[65536];
        size_t read;
        while ((read = fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, read);
        fclose(file);
    }
    return bytes;
}
