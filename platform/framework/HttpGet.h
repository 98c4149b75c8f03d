#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One GET over HTTP or HTTPS on a socket of our own, for replies that must
// come whole by a deadline: unlike WinInet, it stops reading headers at a cap
// and at the deadline, the name lookup included, and follows no redirect.
// Sends HTTP/1.0; a reply ends with its length, its last chunk, TLS's
// close_notify or, over plain HTTP, the connection, whichever the server
// gives: over HTTPS a body without a length that ends with the connection
// alone counts as cut. The reply is read strictly where a lenient reading
// could be led astray: a status of three digits, one length, the head ended
// by its first empty line, no header hidden in a continuation line. The name
// is looked up by the program's one bounded lookup (NetTrust.h).
struct HttpGetLimits
{
    ULONGLONG nDeadline = 0; // GetTickCount64 value by which all is done
    size_t nMaxHeaderBytes = 64 * 1024;
    size_t nMaxBodyBytes = 4 * 1024 * 1024;
    // Asked on the calling thread at least every 50 ms while the fetch waits
    // (lookup, connection, handshake, reads); true ends it at once.
    std::function<bool()> giveUp;
};

enum class HttpGetResult
{
    Ok,           // a reply came; its status may be anything
    NoConnection, // no address, refused, the connection or TLS broke
    Untrusted,    // HTTPS: the certificate is not one for this host
    TimedOut,
    HeadersTooLarge,
    BodyTooLarge,
    BadReply,  // no HTTP status line, lengths that differ, a broken chunked body
    Cancelled, // the limits' giveUp said so
};

struct HttpGetReply
{
    int nStatus = 0;
    std::wstring strLocation; // the Location header, as sent
    std::vector<BYTE> body;   // read only for a 2xx reply other than 204 when asked for
};

// bSecure: HTTPS, the server's certificate checked. host and port from the
// address; object: path and query, starting with "/". headers: extra request
// lines, each ended by CR LF. With bReadBody false, or for a status other
// than 2xx, or 204, the body is left unread.
HttpGetResult HttpGet(bool bSecure, const std::wstring& host, unsigned short port, const std::wstring& object,
                      const std::string& headers, const HttpGetLimits& limits, bool bReadBody, HttpGetReply& reply);

// Undoes a chunked transfer coding; false when the body is not one.
bool DecodeChunkedBody(const std::vector<BYTE>& chunked, std::vector<BYTE>& body);
