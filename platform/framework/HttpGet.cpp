#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/framework/HttpGet.h"
#include "platform/framework/SocketWait.h"
#include "platform/framework/TlsChannel.h"
#include "platform/nettrust/NetTrust.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    case CTlsChannel::Status::GivenUp:
        return HttpGetResult::Cancelled;
    case CTlsChannel::Status::Failed:
        break;
    }
    return HttpGetResult::NoConnection;
}

struct ResolvedAddress
{
    int nFamily = 0;
    int nType = 0;
    int nProtocol = 0;
    SOCKADDR_STORAGE address = {};
    int nLength = 0;
};

std::string Utf8(const std::wstring& text)
{
    std::string utf8(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                                               nullptr, 0, nullptr, nullptr)),
                     '\0');
    if (!utf8.empty())
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0],
                              static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// Why a lookup was given up.
struct LookupWait
{
    const WaitLimit* pLimit = nullptr;
    HttpGetResult why = HttpGetResult::Ok;
};

int LookupGivenUp(void* opaque)
{
    LookupWait& wait = *static_cast<LookupWait*>(opaque);
    if (wait.pLimit->GivesUp())
        wait.why = HttpGetResult::Cancelled;
    else if (MillisecondsLeft(wait.pLimit->nDeadline) == 0)
        wait.why = HttpGetResult::TimedOut;
    return wait.why != HttpGetResult::Ok;
}

// The system's resolver waits on a name server that does not answer for as
// long as it likes (10 s under Wine), past any deadline of ours: the
// program's one bounded lookup ends by the deadline or when the caller gives
// up, and leaves its thread to finish alone.
HttpGetResult Resolve(const std::wstring& host, unsigned short port, const WaitLimit& limit,
                      std::vector<ResolvedAddress>& addresses)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    int error = 0;
    LookupWait wait;
    wait.pLimit = &limit;
    const int result = lumetra_getaddrinfo(Utf8(host).c_str(), std::to_string(port).c_str(), &hints, &found, &error,
                                           LookupGivenUp, &wait);
    if (result == LUMETRA_LOOKUP_GIVEN_UP)
        return wait.why;
    if (result != LUMETRA_LOOKUP_OK)
        return HttpGetResult::NoConnection;
    for (const addrinfo* address = found; address; address = address->ai_next)
    {
        if (address->ai_addrlen > sizeof(SOCKADDR_STORAGE))
            continue;
        ResolvedAddress copy;
        copy.nFamily = address->ai_family;
        copy.nType = address->ai_socktype;
        copy.nProtocol = address->ai_protocol;
        std::memcpy(&copy.address, address->ai_addr, address->ai_addrlen);
        copy.nLength = static_cast<int>(address->ai_addrlen);
        addresses.push_back(copy);
    }
    ::freeaddrinfo(found);
    return addresses.empty() ? HttpGetResult::NoConnection : HttpGetResult::Ok;
}

HttpGetResult FromWait(SocketWait wait)
{
    switch (wait)
    {
    case SocketWait::Ready:
        return HttpGetResult::Ok;
    case SocketWait::TimedOut:
        return HttpGetResult::TimedOut;
    case SocketWait::GivenUp:
        return HttpGetResult::Cancelled;
    case SocketWait::Failed:
        break;
    }
    return HttpGetResult::NoConnection;
}

HttpGetResult Connect(const std::wstring& host, unsigned short port, const WaitLimit& limit, Connection& connection)
{
    std::vector<ResolvedAddress> addresses;
    HttpGetResult result = Resolve(host, port, limit, addresses);
    if (result != HttpGetResult::Ok)
        return result;
    result = HttpGetResult::NoConnection;
    for (const ResolvedAddress& address : addresses)
    {
        connection.Close();
        connection.m_socket = ::socket(address.nFamily, address.nType, address.nProtocol);
        if (connection.m_socket == INVALID_SOCKET)
            continue;
        u_long nonBlocking = 1;
        ::ioctlsocket(connection.m_socket, FIONBIO, &nonBlocking);
        if (::connect(connection.m_socket, reinterpret_cast<const sockaddr*>(&address.address), address.nLength) == 0)
        {
            result = HttpGetResult::Ok;
            break;
        }
        if (::WSAGetLastError() != WSAEWOULDBLOCK)
            continue;
        const SocketWait wait = WaitForSocket(connection.m_socket, true, limit);
        if (wait == SocketWait::TimedOut || wait == SocketWait::GivenUp)
        {
            result = FromWait(wait);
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
    if (result != HttpGetResult::Ok)
        connection.Close();
    return result;
}

HttpGetResult SendAll(Connection& connection, const std::string& bytes, const WaitLimit& limit)
{
    if (connection.m_tls)
        return FromTls(connection.m_tls->Send(bytes, limit));
    return FromWait(SendOnSocket(connection.m_socket, bytes.data(), bytes.size(), limit));
}

// Some bytes into buffer; 0 at the end of the reply.
HttpGetResult Receive(Connection& connection, const WaitLimit& limit, char* buffer, int size, int& received)
{
    if (connection.m_tls)
        return FromTls(connection.m_tls->Receive(buffer, size, received, limit));
    return FromWait(ReceiveOnSocket(connection.m_socket, buffer, size, received, limit));
}

// The request line's object as bytes a server takes: UTF-8, with every byte
// that may not stand in a request line escaped (a CR LF in an address must
// not start a header of its own).
std::string EncodeObject(const std::wstring& object)
{
    std::string encoded;
    for (unsigned char c : Utf8(object))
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

// "HTTP/1.x NNN reason" or a streaming server's "ICY NNN reason": exactly
// three digits, then the end of the line or a blank.
bool ParseStatusLine(const std::string& line, int& status)
{
    if (line.compare(0, 5, "HTTP/") != 0 && line.compare(0, 4, "ICY ") != 0)
        return false;
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.size() < space + 4)
        return false;
    status = 0;
    for (size_t i = space + 1; i < space + 4; ++i)
    {
        if (line[i] < '0' || line[i] > '9')
            return false;
        status = status * 10 + (line[i] - '0');
    }
    return line.size() == space + 4 || line[space + 4] == ' ';
}

// Every value of a Content-Length header, a list ("5, 5") included, must be
// the same number: a reply whose lengths differ has no length to trust.
bool TakeLength(const std::string& value, ReplyHead& parsed)
{
    size_t start = 0;
    for (;;)
    {
        const size_t comma = value.find(',', start);
        const std::string number =
            Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // Beyond any cap of ours, and beyond what the type holds.
        const unsigned long long length = number.size() > 18 ? ULLONG_MAX : std::strtoull(number.c_str(), nullptr, 10);
        if (parsed.bHasLength && parsed.nLength != length)
            return false;
        parsed.bHasLength = true;
        parsed.nLength = length;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// The head's lines, each without its line end (CR LF or LF).
std::vector<std::string> SplitHeadLines(const std::string& head)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < head.size())
    {
        size_t end = head.find('\n', start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The status line and the headers this fetch needs.
bool ParseHead(const std::string& head, ReplyHead& parsed)
{
    const std::vector<std::string> lines = SplitHeadLines(head);
    if (lines.empty() || !ParseStatusLine(lines[0], parsed.nStatus))
        return false;

    // A line that starts with a blank continues the header above it; right
    // after the status line it continues nothing and is dropped. Either way
    // it is never a header of its own.
    std::vector<std::string> fields;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
        {
            if (!fields.empty())
                fields.back() += " " + Trim(line);
            continue;
        }
        fields.push_back(line);
    }

    for (const std::string& field : fields)
    {
        const size_t colon = field.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Lower(Trim(field.substr(0, colon)));
        const std::string value = Trim(field.substr(colon + 1));
        if (name == "location")
        {
            parsed.location = value;
        }
        else if (name == "transfer-encoding")
        {
            parsed.bChunked = Lower(value).find("chunked") != std::string::npos;
        }
        else if (name == "content-length")
        {
            if (!TakeLength(value, parsed))
                return false;
        }
    }
    return true;
}

// Where the head ends: after the first empty line, whether lines end with
// CR LF or LF alone, also mixed (LF CR LF). npos until it has come. Lines
// before scanFrom were looked at already; it moves on with what was seen.
size_t FindHeadEnd(const std::string& received, size_t& scanFrom, size_t& bodyStart)
{
    for (size_t lf = received.find('\n', scanFrom); lf != std::string::npos; lf = received.find('\n', lf + 1))
    {
        if (lf + 1 < received.size() && received[lf + 1] == '\n')
        {
            bodyStart = lf + 2;
            return lf + 1;
        }
        if (lf + 2 < received.size() && received[lf + 1] == '\r' && received[lf + 2] == '\n')
        {
            bodyStart = lf + 3;
            return lf + 1;
        }
    }
    // An empty line may still end in the last two bytes.
    scanFrom = received.size() < 2 ? 0 : received.size() - 2;
    return std::string::npos;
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

enum class ChunkedStep
{
    More, // the chunks so far are sound; more must come
    Done, // the last chunk has come
    Bad,
};

// Decodes the whole chunks of chunked from position on into body, and moves
// position past them.
ChunkedStep DecodeChunks(const std::vector<BYTE>& chunked, size_t& position, std::vector<BYTE>& body)
{
    // A size line is a few digits and rarely an extension; a long one is no
    // chunked body.
    const size_t kMaxSizeLine = 1024;
    for (;;)
    {
        // The size line: hexadecimal digits, then perhaps blanks and
        // extensions after ";", ended by CR LF or LF.
        size_t lineEnd = position;
        while (lineEnd < chunked.size() && chunked[lineEnd] != '\n')
        {
            if (++lineEnd - position > kMaxSizeLine)
                return ChunkedStep::Bad;
        }
        if (lineEnd >= chunked.size())
            return ChunkedStep::More;
        const size_t textEnd = lineEnd > position && chunked[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
        unsigned long long size = 0;
        size_t digits = 0;
        size_t i = position;
        for (; i < textEnd; ++i)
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
            // Leading zeros do not count; a size of more than 15 digits
            // is no size any body of ours can have.
            if ((size != 0 || value != 0) && ++digits > 15)
                return ChunkedStep::Bad;
            size = size * 16 + static_cast<unsigned>(value);
        }
        if (i == position)
            return ChunkedStep::Bad;
        while (i < textEnd && (chunked[i] == ' ' || chunked[i] == '\t'))
            ++i;
        if (i < textEnd && chunked[i] != ';')
            return ChunkedStep::Bad;
        const size_t dataStart = lineEnd + 1;
        if (size == 0)
        {
            // Trailers, if any, do not matter.
            position = dataStart;
            return ChunkedStep::Done;
        }
        // The data and the line end after it, whole.
        if (size >= chunked.size() - dataStart)
            return ChunkedStep::More;
        size_t dataEnd = dataStart + static_cast<size_t>(size);
        if (chunked[dataEnd] == '\r')
            ++dataEnd;
        if (dataEnd >= chunked.size())
            return ChunkedStep::More;
        if (chunked[dataEnd] != '\n')
            return ChunkedStep::Bad;
        body.insert(body.end(), chunked.begin() + static_cast<std::ptrdiff_t>(dataStart),
                    chunked.begin() + static_cast<std::ptrdiff_t>(dataStart + size));
        position = dataEnd + 1;
    }
}

} // namespace

HttpGetResult HttpGet(bool bSecure, const std::wstring& host, unsigned short port, const std::wstring& object,
                      const std::string& headers, const HttpGetLimits& limits, bool bReadBody, HttpGetReply& reply)
{
    reply = HttpGetReply();
    WinsockUse winsock;
    if (!winsock.Started())
        return HttpGetResult::NoConnection;
    WaitLimit limit;
    limit.nDeadline = limits.nDeadline;
    limit.giveUp = limits.giveUp;
    Connection connection;
    HttpGetResult result = Connect(host, port, limit, connection);
    if (result != HttpGetResult::Ok)
        return result;
    if (bSecure)
    {
        connection.m_tls = std::make_unique<CTlsChannel>(connection.m_socket);
        result = FromTls(connection.m_tls->Handshake(host, limit));
        if (result != HttpGetResult::Ok)
            return result;
    }

    // The name as it was looked up: a name outside ASCII by its IDNA form,
    // the form FFmpeg's requests carry too.
    char asciiHost[1024];
    if (!lumetra_host_ascii_form(Utf8(host).c_str(), asciiHost, sizeof asciiHost))
        return HttpGetResult::NoConnection;
    std::string hostHeader = asciiHost;
    if (host.find(L':') != std::wstring::npos)
        hostHeader = "[" + hostHeader + "]";
    if (port != (bSecure ? 443 : 80))
        hostHeader += ":" + std::to_string(port);
    const std::string request =
        "GET " + EncodeObject(object) + " HTTP/1.0\r\nHost: " + hostHeader + "\r\n" + headers + "\r\n";
    result = SendAll(connection, request, limit);
    if (result != HttpGetResult::Ok)
        return result;

    // The head, up to the empty line that ends it.
    std::string received;
    size_t headEnd = std::string::npos;
    size_t bodyStart = 0;
    size_t scanFrom = 0;
    char buffer[16384];
    for (;;)
    {
        int count = 0;
        result = Receive(connection, limit, buffer, sizeof buffer, count);
        if (result != HttpGetResult::Ok)
            return result;
        if (count == 0)
            return received.empty() ? HttpGetResult::NoConnection : HttpGetResult::BadReply;
        received.append(buffer, static_cast<size_t>(count));
        headEnd = FindHeadEnd(received, scanFrom, bodyStart);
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
    // 204 has no body whatever the server sends after its head.
    if (!bReadBody || head.nStatus < 200 || head.nStatus > 299 || head.nStatus == 204)
        return HttpGetResult::Ok;
    if (head.bHasLength && !head.bChunked && head.nLength > limits.nMaxBodyBytes)
        return HttpGetResult::BodyTooLarge;

    // A chunked body carries a few bytes of framing per chunk on top. It
    // ends at its last chunk: a server may keep the connection open after it.
    const size_t maxBytes = head.bChunked ? limits.nMaxBodyBytes + limits.nMaxBodyBytes / 8 + 64 : limits.nMaxBodyBytes;
    std::vector<BYTE> body(received.begin() + static_cast<std::ptrdiff_t>(bodyStart), received.end());
    std::vector<BYTE> decoded;
    size_t decodedUpTo = 0;
    for (;;)
    {
        if (body.size() > maxBytes)
            return HttpGetResult::BodyTooLarge;
        if (head.bHasLength && !head.bChunked && body.size() >= head.nLength)
        {
            body.resize(static_cast<size_t>(head.nLength));
            break;
        }
        if (head.bChunked)
        {
            const ChunkedStep step = DecodeChunks(body, decodedUpTo, decoded);
            if (step == ChunkedStep::Bad)
                return HttpGetResult::BadReply;
            if (decoded.size() > limits.nMaxBodyBytes)
                return HttpGetResult::BodyTooLarge;
            if (step == ChunkedStep::Done)
            {
                body.swap(decoded);
                break;
            }
        }
        int count = 0;
        result = Receive(connection, limit, buffer, sizeof buffer, count);
        if (result != HttpGetResult::Ok)
            return result;
        if (count == 0)
        {
            // A chunked body cut before its last chunk is no whole list.
            if (head.bChunked)
                return HttpGetResult::BadReply;
            // Over TLS a body without a length ends at close_notify: a bare
            // close there may be anyone's cut, and a cut list is no list.
            // Plain HTTP has no such proof; its close ends the body.
            if (!head.bHasLength && connection.m_tls && connection.m_tls->EndedWithoutCloseNotify())
                return HttpGetResult::NoConnection;
            break;
        }
        body.insert(body.end(), buffer, buffer + count);
    }
    // A reply cut short of its length is no whole list.
    if (head.bHasLength && !head.bChunked && body.size() < head.nLength)
        return HttpGetResult::NoConnection;
    reply.body.swap(body);
    return HttpGetResult::Ok;
}

bool DecodeChunkedBody(const std::vector<BYTE>& chunked, std::vector<BYTE>& body)
{
    body.clear();
    size_t position = 0;
    return DecodeChunks(chunked, position, body) == ChunkedStep::Done;
}
