#pragma once

#include "platform/framework/String.h"

#include <windows.h>
#include <wininet.h>

#include <exception>
#include <memory>
#include <string>

// Thrown by the Internet classes; caught by reference. m_dwError is a
// WinInet or system error code.
class CInternetException : public std::exception
{
public:
    explicit CInternetException(DWORD error, DWORD_PTR context = 1);

    const char* what() const noexcept override;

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
    // Bytes that can be read without waiting, after waiting for the first
    // when there are none yet; 0 at the end of the reply. Throws.
    DWORD GetBytesAvailable();
    void Close();

    HINTERNET GetHandle() const { return m_hFile; }

protected:
    CInternetFile(HINTERNET file, DWORD_PTR context);

    HINTERNET m_hFile;
    DWORD_PTR m_dwContext;
};

// The reply of an HTTP or HTTPS request; holds its connection as well.
class CHttpFile : public CInternetFile
{
public:
    ~CHttpFile() override;

    // FALSE when the reply carries no status (the handle is no HTTP request).
    BOOL QueryInfoStatusCode(DWORD& status) const;
    // One header or HTTP_QUERY_* value as text; FALSE when it is missing.
    BOOL QueryInfo(DWORD infoLevel, CString& value) const;

private:
    friend class CInternetSession;
    CHttpFile(HINTERNET connection, HINTERNET request, DWORD_PTR context);

    HINTERNET m_hConnection;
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
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG,
                              const wchar_t* proxy = nullptr, const wchar_t* proxyBypass = nullptr,
                              DWORD flags = 0);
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
                                       DWORD flags = INTERNET_FLAG_TRANSFER_BINARY,
                                       const wchar_t* headers = nullptr,
                                       DWORD headersLength = static_cast<DWORD>(-1));
    void Close();

    // Whether the address names an http or https resource on some host.
    static bool IsHttpUrl(const wchar_t* url);

    HINTERNET GetHandle() const { return m_hSession; }

private:
    static void ApplyTimeouts(HINTERNET handle, DWORD connectMs, DWORD receiveMs);

    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_dwContext;
    DWORD m_dwConnectTimeoutMs = kDefaultConnectTimeoutMs;
    DWORD m_dwReceiveTimeoutMs = kDefaultReceiveTimeoutMs;
};
