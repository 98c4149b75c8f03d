#pragma once

#include "platform/framework/String.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Thrown by the Internet classes; caught by reference. m_dwError is a
// WinInet or system error code.
class CInternetException : public std::exception
{
public:
    explicit CInternetException(DWORD error, DWORD_PTR context = 1);

    const char* what() const noexcept override;
    // The system's text for the error (WinInet's own texts included), else
    // "internet error N"; at most maxLength characters.
    CString GetErrorMessage(int maxLength = 1023) const;

    DWORD m_dwError;
    DWORD_PTR m_dwContext;

private:
    std::string m_what;
};

// An open WinInet handle of a reply that can be read. Closes itself.
class CInternetFile
{
public:
    virtual ~CInternetFile();
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    // Bytes read; 0 at the end of the reply. Throws CInternetException.
    // WinInet fills the whole buffer unless the reply ends first.
    UINT Read(void* buffer, UINT count);
    // At most count bytes, as soon as any have arrived; 0 at the end of the
    // reply. A server that sends a byte at a time cannot hold it for long.
    UINT ReadSome(void* buffer, UINT count);
    // Bytes that can be read without waiting, after waiting for the first
    // when there are none yet; 0 at the end of the reply. Throws.
    DWORD GetBytesAvailable();
    void Close();
    // From any thread: ends a wait of another thread on this reply (sending,
    // reading) at once, closes the handle and makes every later call fail
    // with ERROR_INTERNET_OPERATION_CANCELLED.
    void Abort();

    // The next line of a text reply written in UTF-16LE, without its line
    // feed (U+000A) and without a carriage return before it; false after the
    // last line. The first call reads the whole reply (at most
    // kMaxTextReplyBytes, else it throws ERROR_INSUFFICIENT_BUFFER) and
    // decodes it as a whole, so no byte of a character is taken for a line end.
    BOOL ReadString(CString& line);
    static constexpr size_t kMaxTextReplyBytes = 1 << 20;

    HINTERNET GetHandle() const { return m_hFile; }

protected:
    CInternetFile(HINTERNET file, DWORD_PTR context);

    // Taken by whichever of Close and Abort comes first.
    std::atomic<HINTERNET> m_hFile;
    std::atomic<bool> m_bAborted{false};
    DWORD_PTR m_dwContext;

    // The handle, or the exception for a closed or aborted one.
    HINTERNET Handle() const;
    // Runs a WinInet call that may wait on the server and returns its
    // result, or ERROR_INTERNET_OPERATION_CANCELLED as soon as Abort is
    // called. A closed handle does not end a wait in Wine's WinInet, so the
    // call runs on a thread of the file's own, which is left to finish the
    // wait alone when the file is aborted; the call must own what it writes.
    BOOL CallWaiting(std::function<BOOL()> call, DWORD& error);

    struct WaitingCalls;
    const std::shared_ptr<WaitingCalls> m_pCalls;

private:
    std::vector<CString> m_lines; // of ReadString, filled by its first call
    size_t m_nNextLine = 0;
    bool m_bLinesRead = false;
};

// The lines of UTF-16LE text: split at U+000A, a carriage return before it
// and a leading byte-order mark dropped, an odd last byte ignored; text after
// the last line feed is a line of its own when it is not empty.
std::vector<CString> SplitUtf16LeLines(const std::string& bytes);

// The reply of an HTTP or HTTPS request; holds its connection as well.
class CHttpFile : public CInternetFile
{
public:
    ~CHttpFile() override;

    // Sends a request opened by CHttpConnection::OpenRequest. Throws.
    void SendRequest();
    // FALSE when the reply carries no status (the handle is no HTTP request).
    BOOL QueryInfoStatusCode(DWORD& status) const;
    // FALSE when the reply has no Content-Length header or it is no number.
    BOOL QueryContentLength(ULONGLONG& length) const;
    // One header or HTTP_QUERY_* value as text; FALSE when it is missing.
    BOOL QueryInfo(DWORD infoLevel, CString& value) const;

private:
    friend class CInternetSession;
    friend class CHttpConnection;
    // connection: owned by the file, or null when a CHttpConnection owns it.
    CHttpFile(HINTERNET connection, HINTERNET request, DWORD_PTR context);

    HINTERNET m_hConnection;
};

// An HTTP connection to one server, for several requests in turn. Its
// requests must be gone before it closes.
class CHttpConnection
{
public:
    ~CHttpConnection();
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // A GET of the object name as given (WinInet puts a "/" in front of a
    // relative one), not sent yet: see CHttpFile::SendRequest. Throws.
    std::unique_ptr<CHttpFile> OpenRequest(const wchar_t* object, DWORD flags = INTERNET_FLAG_TRANSFER_BINARY);
    void Close();

private:
    friend class CInternetSession;
    CHttpConnection(HINTERNET connection, DWORD_PTR context, DWORD connectMs, DWORD receiveMs);

    HINTERNET m_hConnection;
    DWORD_PTR m_dwContext;
    DWORD m_dwConnectTimeoutMs;
    DWORD m_dwReceiveTimeoutMs;
};

// A WinInet session. Sessions start with the proxy settings of the system
// and time-outs that keep a dead or silent server from blocking for ever.
class CInternetSession
{
public:
    static constexpr DWORD kDefaultConnectTimeoutMs = 10000;
    static constexpr DWORD kDefaultReceiveTimeoutMs = 15000;

    // Throws CInternetException when WinInet cannot start a session.
    explicit CInternetSession(const wchar_t* agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, const wchar_t* proxy = nullptr,
                              const wchar_t* proxyBypass = nullptr, DWORD flags = 0);
    ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // Applied to every request opened afterwards.
    void SetTimeouts(DWORD connectMs, DWORD receiveMs);

    // Sends a GET for an http or https address and returns the reply, whatever
    // its status. Any other scheme, or an address that does not parse, throws
    // ERROR_INTERNET_UNRECOGNIZED_SCHEME or ERROR_INTERNET_INVALID_URL before
    // any connection is made. headersLength -1: the block is NUL-terminated.
    std::unique_ptr<CHttpFile> OpenURL(const wchar_t* url, DWORD_PTR context = 1,
                                       DWORD flags = INTERNET_FLAG_TRANSFER_BINARY, const wchar_t* headers = nullptr,
                                       DWORD headersLength = static_cast<DWORD>(-1));
    // A connection to an HTTP server (port 0: the default port). Throws.
    std::unique_ptr<CHttpConnection> GetHttpConnection(const wchar_t* server, INTERNET_PORT port = 0);
    void Close();

    // Whether the address names an http or https resource on some host.
    static bool IsHttpUrl(const wchar_t* url);

    HINTERNET GetHandle() const { return m_hSession; }

    static void ApplyTimeouts(HINTERNET handle, DWORD connectMs, DWORD receiveMs);

private:
    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_dwContext;
    DWORD m_dwConnectTimeoutMs = kDefaultConnectTimeoutMs;
    DWORD m_dwReceiveTimeoutMs = kDefaultReceiveTimeoutMs;
};
