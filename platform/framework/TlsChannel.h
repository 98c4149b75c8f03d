#pragma once

#include <winsock2.h>

#define SECURITY_WIN32
#include <security.h>

#include "platform/framework/SocketWait.h"

#include <string>
#include <vector>

// TLS through the system's Schannel over a non-blocking socket that the
// caller connected, with every wait bounded by the caller's limit. The
// server's certificate chain and name are checked here, by the program's one
// check (NetTrust.h): Schannel leaves that to its caller. A connection that
// breaks is an error, also after the handshake; a reply ends at the server's
// close_notify or an orderly close, never in the middle of a record. Only
// close_notify proves that the server ended it: a close may come from
// anyone on the way.
class CTlsChannel
{
public:
    enum class Status
    {
        Ok,
        TimedOut,
        Failed,    // the connection broke, or TLS failed
        Untrusted, // the certificate is not one for this host
        GivenUp,   // the limit's giveUp said so
    };

    explicit CTlsChannel(SOCKET socket);
    ~CTlsChannel();
    CTlsChannel(const CTlsChannel&) = delete;
    CTlsChannel& operator=(const CTlsChannel&) = delete;

    Status Handshake(const std::wstring& host, const WaitLimit& limit);
    Status Send(const std::string& bytes, const WaitLimit& limit);
    // Some plain bytes into buffer; received is 0 once the server ended.
    Status Receive(char* buffer, int size, int& received, const WaitLimit& limit);
    // The stream ended with the connection, without the server's close_notify.
    bool EndedWithoutCloseNotify() const { return m_bEndedWithoutCloseNotify; }

private:
    Status Negotiate(const WaitLimit& limit);
    // Appends what has arrived; Failed when the connection broke or, with
    // m_bClosed set, when the server closed it.
    Status ReadMore(const WaitLimit& limit);
    Status SendRaw(const char* bytes, size_t size, const WaitLimit& limit);
    bool IsTrusted();

    SOCKET m_socket;
    std::string m_targetUtf8;  // the host, as the address names it
    std::wstring m_serverName; // the name the server is asked for
    CredHandle m_credentials = {};
    CtxtHandle m_context = {};
    bool m_bHasCredentials = false;
    bool m_bHasContext = false;
    bool m_bEnded = false;
    bool m_bClosed = false; // the server closed the connection
    bool m_bEndedWithoutCloseNotify = false;
    SecPkgContext_StreamSizes m_sizes = {};
    std::vector<char> m_encrypted; // received, not yet decrypted
    std::vector<char> m_plain;     // decrypted, not yet taken
};
