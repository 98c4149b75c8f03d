#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/framework/HttpGet.h"
#include "platform/framework/SocketWait.h"
#include "platform/framework/TlsChannel.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

class WinsockUse
{
public:
    WinsockUse() { m_bStarted = ::WSAStartup(MAKEWORD(2, 2), &m_data) == 0; }
    ~WinsockUse()
    {
        if (m_bStarted)
            ::WSACleanup();
    }
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;
    bool Started() const { return m_bStarted; }

private:
    WSADATA m_data = {};
    bool m_bStarted = false;
};

class Connection
{
public:
    ~Connection() { Close(); }
    void Close()
    {
        m_tls.reset();
        if (m_socket != INVALID_SOCKET)
            ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    SOCKET m_socket = INVALID_SOCKET;
    std::unique_ptr<CTlsChannel> m_tls; // for https
};

HttpGetResult FromTls(CTlsChannel::Status status)
{
    switch (status)
    {
    case CTlsChannel::Status::Ok:
        return HttpGetResult::Ok;
    case CTlsChannel::Status::TimedOut:
        return HttpGetResult::TimedOut;
    case CTlsChannel::Status::Untrusted:
        return HttpGetResult::Untrusted;
    case CTlsChannel::Status::Failed:
        break;
    }
    return HttpGetResult::NoConnection;
}

HttpGetResult Connect(const std::wstring& host, unsigned short port, ULONGLONG deadline, Connection& connection)
{
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* addresses = nullptr;
    if (::GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &addresses) != 0)
        return HttpGetResult::NoConnection;
    HttpGetResult result = HttpGetResult::NoConnection;
    for (ADDRINFOW* address = addresses; address; address = address->ai_next)
    {
        connection.Close();
        connection.m_socket = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (connection.m_socket == INVALID_SOCKET)
            continue;
        u_long nonBlocking = 1;
        ::ioctlsocket(connection.m_socket, FIONBIO, &nonBlocking);
        if (::connect(connection.m_socket, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0)
        {
            result = HttpGetResult::Ok;
            break;
        }
        if (::WSAGetLastError() != WSAEWOULDBLOCK)
            continue;
        const SocketWait wait = WaitForSocket(connection.m_socket, true, deadline);
        if (wait == SocketWait::TimedOut)
        {
            result = HttpGetResult::TimedOut;
            break;
        }
        int error = 0;
        int length = sizeof error;
        if (wait == SocketWait::Ready &&
            ::getsockopt(connection.m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
            error == 0)
        {
            result = HttpGetResult::Ok;
            break;
        }
    }
    ::FreeAddrInfoW(addresses);
    if (result != HttpGetResult::Ok)
        connection.Close();
    return result;
}

HttpGetResult FromWait(SocketWait wait)
{
    switch (wait)
    {
    case SocketWait::Ready:
        return HttpGetResult::Ok;
    case SocketWait::TimedOut:
        return HttpGetResult::TimedOut;
    case SocketWait::Failed:
        break;
    }
    return HttpGetResult::NoConnection;
}

HttpGetResult SendAll(Connection& connection, const std::string& bytes, ULONGLONG deadline)
{
    if (connection.m_tls)
        return FromTls(connection.m_tls->Send(bytes, deadline));
    return FromWait(SendOnSocket(connection.m_socket, bytes.data(), bytes.size(), deadline));
}

// Some bytes into buffer; 0 at the end of the reply.
HttpGetResult Receive(Connection& connection, ULONGLONG deadline, char* buffer, int size, int& received)
{
    if (connection.m_tls)
        return FromTls(connection.m_tls->Receive(buffer, size, received, deadline));
    return FromWait(ReceiveOnSocket(connection.m_socket, buffer, size, received, deadline));
}

// The request line's object as bytes a server takes: UTF-8, with every byte
// that may not stand in a request line escaped (a CR LF in an address must
// not start a header of its own).
std::string EncodeObject(const std::wstring& object)
{
    std::string utf8(static_cast<size_t>(::WideCharToMultiByte(
                         CP_UTF8, 0, object.c_str(), static_cast<int>(object.size()), nullptr, 0, nullptr, nullptr)),
                     '\0');
    if (!utf8.empty())
        ::WideCharToMultiByte(CP_UTF8, 0, object.c_str(), static_cast<int>(object.size()), &utf8[0],
                              static_cast<int>(utf8.size()), nullptr, nullptr);
    std::string encoded;
    for (unsigned char c : utf8)
    {
        if (c <= 0x20 || c >= 0x7F)
        {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
        else
        {
            encoded += static_cast<char>(c);
        }
    }
    if (encoded.empty() || encoded[0] != '/')
        encoded.insert(0, "/");
    return encoded;
}

std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

struct ReplyHead
{
    int nStatus = 0;
    std::string location;
    bool bChunked = false;
    bool bHasLength = false;
    unsigned long long nLength = 0;
};

// The status line ("HTTP/1.x NNN ..." or a streaming server's "ICY NNN ...")
// and the headers this fetch needs.
bool ParseHead(const std::string& head, ReplyHead& parsed)
{
    size_t lineEnd = head.find('\n');
    const std::string statusLine = head.substr(0, lineEnd);
    if (statusLine.compare(0, 5, "HTTP/") != 0 && statusLine.compare(0, 4, "ICY ") != 0)
        return false;
    const size_t space = statusLine.find(' ');
    if (space == std::string::npos || space + 4 > statusLine.size())
        return false;
    int status = 0;
    for (size_t i = space + 1; i < space + 4; ++i)
    {
        if (statusLine[i] < '0' || statusLine[i] > '9')
            return false;
        status = status * 10 + (statusLine[i] - '0');
    }
    parsed.nStatus = status;

    while (lineEnd != std::string::npos)
    {
        const size_t start = lineEnd + 1;
        lineEnd = head.find('\n', start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        if (name == "location")
        {
            parsed.location = value;
        }
        else if (name == "transfer-encoding")
        {
            parsed.bChunked = Lower(value).find("chunked") != std::string::npos;
        }
        else if (name == "content-length" && !value.empty() && value.size() <= 18 &&
                 value.find_first_not_of("0123456789") == std::string::npos)
        {
            parsed.bHasLength = true;
            parsed.nLength = std::strtoull(value.c_str(), nullptr, 10);
        }
    }
    return true;
}

std::wstring Widen(const std::string& text)
{
    std::wstring wide(
        static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0)),
        L'\0');
    if (!wide.empty())
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &wide[0],
                              static_cast<int>(wide.size()));
    return wide;
}

} // namespace

HttpGetResult HttpGet(bool bSecure, const std::wstring& host, unsigned short port, const std::wstring& object,
                      const std::string& headers, const HttpGetLimits& limits, bool bReadBody, HttpGetReply& reply)
{
    reply = HttpGetReply();
    WinsockUse winsock;
    if (!winsock.Started())
        return HttpGetResult::NoConnection;
    Connection connection;
    HttpGetResult result = Connect(host, port, limits.nDeadline, connection);
    if (result != HttpGetResult::Ok)
        return result;
    if (bSecure)
    {
        connection.m_tls = std::make_unique<CTlsChannel>(connection.m_socket);
        result = FromTls(connection.m_tls->Handshake(host, limits.nDeadline));
        if (result != HttpGetResult::Ok)
            return result;
    }

    std::string hostHeader(host.begin(), host.end());
    if (host.find(L':') != std::wstring::npos)
        hostHeader = "[" + hostHeader + "]";
    if (port != (bSecure ? 443 : 80))
        hostHeader += ":" + std::to_string(port);
    const std::string request =
        "GET " + EncodeObject(object) + " HTTP/1.0\r\nHost: " + hostHeader + "\r\n" + headers + "\r\n";
    result = SendAll(connection, request, limits.nDeadline);
    if (result != HttpGetResult::Ok)
        return result;

    // The head, up to the empty line that ends it.
    std::string received;
    size_t headEnd = std::string::npos;
    size_t bodyStart = 0;
    char buffer[16384];
    for (;;)
    {
        int count = 0;
        result = Receive(connection, limits.nDeadline, buffer, sizeof buffer, count);
        if (result != HttpGetResult::Ok)
            return result;
        if (count == 0)
            return received.empty() ? HttpGetResult::NoConnection : HttpGetResult::BadReply;
        received.append(buffer, static_cast<size_t>(count));
        const size_t crlf = received.find("\r\n\r\n");
        const size_t lf = received.find("\n\n");
        if (crlf != std::string::npos && (lf == std::string::npos || crlf < lf))
        {
            headEnd = crlf;
            bodyStart = crlf + 4;
        }
        else if (lf != std::string::npos)
        {
            headEnd = lf;
            bodyStart = lf + 2;
        }
        if (headEnd != std::string::npos)
            break;
        if (received.size() > limits.nMaxHeaderBytes)
            return HttpGetResult::HeadersTooLarge;
    }
    if (headEnd > limits.nMaxHeaderBytes)
        return HttpGetResult::HeadersTooLarge;

    ReplyHead head;
    if (!ParseHead(received.substr(0, headEnd), head))
        return HttpGetResult::BadReply;
    reply.nStatus = head.nStatus;
    reply.strLocation = Widen(head.location);
    if (!bReadBody || head.nStatus < 200 || head.nStatus > 299)
        return HttpGetResult::Ok;
    if (head.bHasLength && head.nLength > limits.nMaxBodyBytes)
        return HttpGetResult::BodyTooLarge;

    // A chunked body carries a few bytes of framing per chunk on top.
    const size_t maxBytes = head.bChunked ? limits.nMaxBodyBytes + limits.nMaxBodyBytes / 8 + 64 : limits.nMaxBodyBytes;
    std::vector<BYTE> body(received.begin() + static_cast<std::ptrdiff_t>(bodyStart), received.end());
    for (;;)
    {
        if (body.size() > maxBytes)
            return HttpGetResult::BodyTooLarge;
        if (head.bHasLength && !head.bChunked && body.size() >= head.nLength)
        {
            body.resize(static_cast<size_t>(head.nLength));
            break;
        }
        int count = 0;
        result = Receive(connection, limits.nDeadline, buffer, sizeof buffer, count);
        if (result != HttpGetResult::Ok)
            return result;
        if (count == 0)
            break;
        body.insert(body.end(), buffer, buffer + count);
    }
    // A reply cut short of its length is no whole list.
    if (head.bHasLength && !head.bChunked && body.size() < head.nLength)
        return HttpGetResult::NoConnection;
    if (head.bChunked)
    {
        std::vector<BYTE> decoded;
        if (!DecodeChunkedBody(body, decoded))
            return HttpGetResult::BadReply;
        body.swap(decoded);
        if (body.size() > limits.nMaxBodyBytes)
            return HttpGetResult::BodyTooLarge;
    }
    reply.body.swap(body);
    return HttpGetResult::Ok;
}

bool DecodeChunkedBody(const std::vector<BYTE>& chunked, std::vector<BYTE>& body)
{
    body.clear();
    size_t position = 0;
    for (;;)
    {
        // The size line: hexadecimal digits, perhaps extensions after ";".
        size_t lineEnd = position;
        while (lineEnd < chunked.size() && chunked[lineEnd] != '\n')
            ++lineEnd;
        if (lineEnd >= chunked.size())
            return false;
        unsigned long long size = 0;
        size_t digits = 0;
        for (size_t i = position; i < lineEnd; ++i)
        {
            const BYTE c = chunked[i];
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            if (value < 0)
                break;
            if (++digits > 15)
                return false;
            size = size * 16 + static_cast<unsigned>(value);
        }
        if (digits == 0)
            return false;
        position = lineEnd + 1;
        if (size == 0)
            return true; // trailers, if any, do not matter
        if (size > chunked.size() - position)
            return false;
        body.insert(body.end(), chunked.begin() + static_cast<std::ptrdiff_t>(position),
                    chunked.begin() + static_cast<std::ptrdiff_t>(position + size));
        position += static_cast<size_t>(size);
        // The line end after the data.
        if (position < chunked.size() && chunked[position] == '\r')
            ++position;
        if (position >= chunked.size() || chunked[position] != '\n')
            return false;
        ++position;
    }
}
