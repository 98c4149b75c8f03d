/*
 * Wraps WinInet for HTTP GETs and reports failures as CInternetException. CInternetSession opens a
 * session with time-outs and either sends a request at once (OpenURL) or hands out a
 * CHttpConnection, whose OpenRequest yields a CHttpFile that SendRequest sends. Sending, reading
 * and waiting for data go through CallWaiting. It passes each call to a detached worker thread
 * that shares a WaitingCalls block with the file, so Abort from another thread can release the
 * waiting caller at once. ReadString reads the whole reply once and splits it into UTF-16LE lines.
 */
#include "platform/framework/Internet.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <iterator>

namespace
{

// Nulls the handle after closing, so a second call, as from Close and then a destructor, does
// nothing.
void CloseInternetHandle(HINTERNET& handle)
{
    if (handle != nullptr)
    {
        ::InternetCloseHandle(handle);
        handle = nullptr;
    }
}

} // namespace

CInternetException::CInternetException(DWORD error, DWORD_PTR context)
    : m_dwError(error),
      m_dwContext(context)
{
    // The longest text, "internet error 4294967295", is 25 characters plus NUL, well inside 64.
    char text[64];
    snprintf(text, sizeof text, "internet error %lu", static_cast<unsigned long>(error));
    m_what = text;
}

const char* CInternetException::what() const noexcept
{
    return m_what.c_str();
}

CString CInternetException::GetErrorMessage(int maxLength) const
{
    wchar_t text[1024] = {};
    // With wininet.dll loaded, its message table is searched as well as the system's, since
    // WinInet's codes are not in the system table.
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE wininet = ::GetModuleHandleW(L"wininet.dll");
    if (wininet != nullptr)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    CString message;
    if (::FormatMessageW(flags, wininet, m_dwError, 0, text, static_cast<DWORD>(std::size(text)), nullptr) > 0)
        message = CString(text).Trim();
    if (message.IsEmpty())
        message = CString(m_what.c_str());
    // Falls back to the "internet error N" text when FormatMessage finds nothing.
    return message.Left(maxLength);
}

// Shared by a file and its call thread, which may outlive the file.
struct CInternetFile::WaitingCalls
{
    std::mutex lock;
    std::condition_variable changed;
    std::function<BOOL()> call; // the call waiting to be run
    // The worker is started by the first CallWaiting, not by the constructor.
    bool bThreadStarted = false;
    // Set by the worker after it stores result and error; cleared by CallWaiting before it hands
    // over the next call.
    bool bDone = false;
    bool bAborted = false;
    // Ends the worker's loop; set by both the destructor and Abort.
    bool bQuit = false;
    BOOL result = FALSE;
    // Taken on the worker thread right after the call, because the last error is per thread and
    // the caller's own would be wrong.
    DWORD error = 0;

    // Takes the shared pointer by value, so the block lives as long as the thread even after the
    // file is destroyed.
    static void Run(std::shared_ptr<WaitingCalls> calls)
    {
        std::unique_lock<std::mutex> lock(calls->lock);
        for (;;)
        {
            // bQuit is tested before the call, so a call still pending when quitting is dropped
            // unrun.
            calls->changed.wait(lock, [&] { return calls->call || calls->bQuit; });
            if (calls->bQuit)
                return;
            std::function<BOOL()> call = std::move(calls->call);
            // A moved-from std::function is only valid, not surely empty; nulling it keeps the
            // wait predicate from seeing the same call again.
            calls->call = nullptr;
            // Unlocked during the call so Abort can take the lock and wake the waiting caller
            // while WinInet still blocks.
            lock.unlock();
            const BOOL result = call();
            const DWORD error = result ? 0 : ::GetLastError();
            lock.lock();
            calls->result = result;
            calls->error = error;
            calls->bDone = true;
            calls->changed.notify_all();
        }
    }
};

CInternetFile::CInternetFile(HINTERNET file, DWORD_PTR context)
    : m_hFile(file),
      m_dwContext(context),
      m_pCalls(std::make_shared<WaitingCalls>())
{
}

// A worker idle in its wait returns at once. One inside a call finishes it, stores the result,
// then sees bQuit and returns.
CInternetFile::~CInternetFile()
{
    {
        std::lock_guard<std::mutex> lock(m_pCalls->lock);
        m_pCalls->bQuit = true;
    }
    m_pCalls->changed.notify_all();
    Close();
}

// Only the caller's thread waits here. It wakes when the worker sets bDone or when Abort sets
// bAborted, whichever comes first.
BOOL CInternetFile::CallWaiting(std::function<BOOL()> call, DWORD& error)
{
    std::unique_lock<std::mutex> lock(m_pCalls->lock);
    if (m_pCalls->bAborted)
    {
        error = ERROR_INTERNET_OPERATION_CANCELLED;
        return FALSE;
    }
    if (!m_pCalls->bThreadStarted)
    {
        std::thread(WaitingCalls::Run, m_pCalls).detach();
        m_pCalls->bThreadStarted = true;
    }
    m_pCalls->call = std::move(call);
    // Clearing bDone before waking the worker keeps the previous call's flag from ending this wait
    // early.
    m_pCalls->bDone = false;
    m_pCalls->changed.notify_all();
    m_pCalls->changed.wait(lock, [&] { return m_pCalls->bDone || m_pCalls->bAborted; });
    // Aborted mid-call: the lambda may still be running and writing into the buffers it shares.
    if (!m_pCalls->bDone)
    {
        error = ERROR_INTERNET_OPERATION_CANCELLED;
        return FALSE;
    }
    error = m_pCalls->error;
    return m_pCalls->result;
}

HINTERNET CInternetFile::Handle() const
{
    // Read once, so the handle checked is the one returned even if Close runs at the same moment.
    const HINTERNET handle = m_hFile;
    if (m_bAborted)
        throw CInternetException(ERROR_INTERNET_OPERATION_CANCELLED, m_dwContext);
    if (handle == nullptr)
        throw CInternetException(ERROR_INVALID_HANDLE, m_dwContext);
    return handle;
}

UINT CInternetFile::Read(void* buffer, UINT count)
{
    const HINTERNET handle = Handle();
    // Owned by the call: an aborted read may still write into it.
    auto bytes = std::make_shared<std::vector<char>>(count);
    auto read = std::make_shared<DWORD>(0);
    DWORD error = 0;
    if (!CallWaiting(
            [handle, bytes, read] { return ::InternetReadFile(handle, bytes->data(), bytes->size(), read.get()); },
            error))
        throw CInternetException(error, m_dwContext);
    // The buffer must hold count bytes; only the bytes read are copied.
    std::memcpy(buffer, bytes->data(), *read);
    return *read;
}

UINT CInternetFile::ReadSome(void* buffer, UINT count)
{
    // GetBytesAvailable waits until some data arrives. With 10000 bytes available and count 4096,
    // Read asks for 4096 and returns without waiting for more.
    const DWORD available = GetBytesAvailable();
    if (available == 0)
        return 0;
    return Read(buffer, available < count ? available : count);
}

DWORD CInternetFile::GetBytesAvailable()
{
    const HINTERNET handle = Handle();
    auto available = std::make_shared<DWORD>(0);
    DWORD error = 0;
    if (!CallWaiting([handle, available] { return ::InternetQueryDataAvailable(handle, available.get(), 0, 0); },
                     error))
        throw CInternetException(error, m_dwContext);
    return *available;
}

void CInternetFile::Close()
{
    // The exchange lets only the first of Close, Abort or the destructor close the handle.
    if (HINTERNET handle = m_hFile.exchange(nullptr))
        ::InternetCloseHandle(handle);
}

void CInternetFile::Abort()
{
    // Set outside the lock so Handle can refuse later calls without locking.
    m_bAborted = true;
    {
        std::lock_guard<std::mutex> lock(m_pCalls->lock);
        m_pCalls->bAborted = true;
        // bQuit lets the worker leave once its current call returns.
        m_pCalls->bQuit = true;
    }
    m_pCalls->changed.notify_all();
    Close();
}

BOOL CInternetFile::ReadString(CString& line)
{
    if (!m_bLinesRead)
    {
        std::string bytes;
        char buffer[4096];
        // Reads until ReadSome reports the end of the reply.
        while (UINT read = ReadSome(buffer, sizeof buffer))
        {
            // Checked before appending. With 1048000 bytes held, a further 4096 exceeds the
            // 1048576-byte cap and throws.
            if (bytes.size() + read > kMaxTextReplyBytes)
                throw CInternetException(ERROR_INSUFFICIENT_BUFFER, m_dwContext);
            bytes.append(buffer, read);
        }
        m_lines = SplitUtf16LeLines(bytes);
        m_bLinesRead = true;
    }
    if (m_nNextLine >= m_lines.size())
        return FALSE;
    line = m_lines[m_nNextLine++];
    return TRUE;
}

std::vector<CString> SplitUtf16LeLines(const std::string& bytes)
{
    // Two bytes per character, so an odd last byte is dropped.
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Low byte first, as UTF-16LE stores it.
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);

    std::vector<CString> lines;
    size_t start = 0;
    // Text ending in a line feed adds no empty last line, because start then equals the size and
    // the loop stops; empty lines between two line feeds are kept.
    while (start < text.size())
    {
        size_t end = text.find(L'\n', start);
        const bool bLast = end == std::wstring::npos;
        if (bLast)
            end = text.size();
        size_t length = end - start;
        // A carriage return is removed only before a line feed, never at the end of an
        // unterminated last line.
        if (!bLast && length > 0 && text[end - 1] == L'\r')
            --length;
        lines.emplace_back(text.substr(start, length));
        start = end + 1;
    }
    return lines;
}

CHttpFile::CHttpFile(HINTERNET connection, HINTERNET request, DWORD_PTR context)
    : CInternetFile(request, context),
      m_hConnection(connection)
{
}

CHttpFile::~CHttpFile()
{
    // The request is closed before the connection it was opened on.
    Close();
    CloseInternetHandle(m_hConnection);
}

void CHttpFile::SendRequest()
{
    const HINTERNET handle = Handle();
    DWORD error = 0;
    // Runs through CallWaiting, so Abort can end a send still waiting on the server.
    if (!CallWaiting([handle] { return ::HttpSendRequestW(handle, nullptr, 0, nullptr, 0); }, error))
        throw CInternetException(error, m_dwContext);
}

BOOL CHttpFile::QueryContentLength(ULONGLONG& length) const
{
    CString value;
    if (!QueryInfo(HTTP_QUERY_CONTENT_LENGTH, value))
        return FALSE;
    value.Trim();
    // More than 18 digits is refused, so number * 10 + digit stays below 10^18 and cannot overflow
    // 64 bits; signs and inner spaces fail the digit test.
    if (value.IsEmpty() || value.GetLength() > 18)
        return FALSE;
    ULONGLONG number = 0;
    for (int i = 0; i < value.GetLength(); ++i)
    {
        if (value[i] < L'0' || value[i] > L'9')
            return FALSE;
        number = number * 10 + (value[i] - L'0');
    }
    length = number;
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) const
{
    DWORD size = sizeof status;
    return ::HttpQueryInfoW(m_hFile, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, CString& value) const
{
    DWORD size = 0;
    ::HttpQueryInfoW(m_hFile, infoLevel, nullptr, &size, nullptr);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return FALSE;
    // One spare character leaves room for the terminating NUL.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!::HttpQueryInfoW(m_hFile, infoLevel, &buffer[0], &size, nullptr))
        return FALSE;
    // Trimmed to the length the second call reports, dropping the terminator and spare room.
    buffer.resize(size / sizeof(wchar_t));
    value = CString(buffer);
    return TRUE;
}

CInternetSession::CInternetSession(const wchar_t* agent, DWORD_PTR context, DWORD accessType, const wchar_t* proxy,
                                   const wchar_t* proxyBypass, DWORD flags)
    : m_dwContext(context)
{
    m_hSession = ::InternetOpenW(agent, accessType, proxy, proxyBypass, flags);
    if (m_hSession == nullptr)
        throw CInternetException(::GetLastError(), context);
    // The default time-outs are set on the session handle right away.
    ApplyTimeouts(m_hSession, m_dwConnectTimeoutMs, m_dwReceiveTimeoutMs);
}

CInternetSession::~CInternetSession()
{
    Close();
}

void CInternetSession::SetTimeouts(DWORD connectMs, DWORD receiveMs)
{
    // Stored so that connections and requests made later get the same values.
    m_dwConnectTimeoutMs = connectMs;
    m_dwReceiveTimeoutMs = receiveMs;
    if (m_hSession != nullptr)
        ApplyTimeouts(m_hSession, connectMs, receiveMs);
}

void CInternetSession::ApplyTimeouts(HINTERNET handle, DWORD connectMs, DWORD receiveMs)
{
    ::InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    ::InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    ::InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receiveMs, sizeof receiveMs);
}

namespace
{

struct CrackedUrl
{
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring object; // path and query
};

bool CrackUrl(const wchar_t* url, CrackedUrl& cracked)
{
    if (url == nullptr)
        return false;
    // Lengths of 1 ask for pointers into the address itself.
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    // The host is not NUL-terminated there, hence the assign with an explicit length.
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(url, 0, 0, &parts))
        return false;
    cracked.scheme = parts.nScheme;
    cracked.host.assign(parts.lpszHostName ? parts.lpszHostName : L"", parts.dwHostNameLength);
    cracked.port = parts.nPort;
    if (parts.lpszUrlPath)
        cracked.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo)
        cracked.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (cracked.object.empty())
        cracked.object = L"/";
    const bool web = cracked.scheme == INTERNET_SCHEME_HTTP || cracked.scheme == INTERNET_SCHEME_HTTPS;
    return web && !cracked.host.empty();
}

} // namespace

bool CInternetSession::IsHttpUrl(const wchar_t* url)
{
    CrackedUrl cracked;
    return CrackUrl(url, cracked);
}

std::unique_ptr<CHttpFile> CInternetSession::OpenURL(const wchar_t* url, DWORD_PTR context, DWORD flags,
                                                     const wchar_t* headers, DWORD headersLength)
{
    // WinInet would also open ftp: and file: addresses; we only speak HTTP.
    CrackedUrl cracked;
    // Checked before the session, so a bad address throws even on a closed session.
    if (!CrackUrl(url, cracked))
        throw CInternetException(ERROR_INTERNET_UNRECOGNIZED_SCHEME, context);
    if (m_hSession == nullptr)
        throw CInternetException(ERROR_INVALID_HANDLE, context);

    // Connection and request are opened apart, rather than by InternetOpenUrl,
    // so that the request carries the time-outs: Wine's InternetOpenUrl does
    // not pass the session's on.
    HINTERNET connection = ::InternetConnectW(m_hSession, cracked.host.c_str(), cracked.port, nullptr, nullptr,
                                              INTERNET_SERVICE_HTTP, 0, context);
    if (connection == nullptr)
        throw CInternetException(::GetLastError(), context);
    if (cracked.scheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    HINTERNET request =
        ::HttpOpenRequestW(connection, L"GET", cracked.object.c_str(), nullptr, nullptr, nullptr, flags, context);
    // Read before the CHttpFile is built, because its construction may change the last error.
    const DWORD openError = ::GetLastError();
    // Owns the connection from here on, also when the request failed.
    std::unique_ptr<CHttpFile> file(new CHttpFile(connection, request, context));
    if (request == nullptr)
        throw CInternetException(openError, context);
    // The time-outs are set on the request handle itself, not only on the session.
    ApplyTimeouts(request, m_dwConnectTimeoutMs, m_dwReceiveTimeoutMs);

    // Without a header block the length is 0, so the -1 default never goes out without headers.
    const DWORD length = headers ? headersLength : 0;
    if (!::HttpSendRequestW(request, headers, length, nullptr, 0))
        throw CInternetException(::GetLastError(), context);
    return file;
}

void CInternetSession::Close()
{
    CloseInternetHandle(m_hSession);
}

std::unique_ptr<CHttpConnection> CInternetSession::GetHttpConnection(const wchar_t* server, INTERNET_PORT port)
{
    if (m_hSession == nullptr)
        throw CInternetException(ERROR_INVALID_HANDLE, m_dwContext);
    HINTERNET connection =
        ::InternetConnectW(m_hSession, server, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, m_dwContext);
    if (connection == nullptr)
        throw CInternetException(::GetLastError(), m_dwContext);
    // The connection takes the session's time-outs for the requests it opens.
    return std::unique_ptr<CHttpConnection>(
        new CHttpConnection(connection, m_dwContext, m_dwConnectTimeoutMs, m_dwReceiveTimeoutMs));
}

CHttpConnection::CHttpConnection(HINTERNET connection, DWORD_PTR context, DWORD connectMs, DWORD receiveMs)
    : m_hConnection(connection),
      m_dwContext(context),
      m_dwConnectTimeoutMs(connectMs),
      m_dwReceiveTimeoutMs(receiveMs)
{
}

CHttpConnection::~CHttpConnection()
{
    Close();
}

std::unique_ptr<CHttpFile> CHttpConnection::OpenRequest(const wchar_t* object, DWORD flags)
{
    if (m_hConnection == nullptr)
        throw CInternetException(ERROR_INVALID_HANDLE, m_dwContext);
    HINTERNET request =
        ::HttpOpenRequestW(m_hConnection, L"GET", object, nullptr, nullptr, nullptr, flags, m_dwContext);
    if (request == nullptr)
        throw CInternetException(::GetLastError(), m_dwContext);
    CInternetSession::ApplyTimeouts(request, m_dwConnectTimeoutMs, m_dwReceiveTimeoutMs);
    // Null connection: this CHttpConnection keeps owning it. The request is opened but not yet
    // sent.
    return std::unique_ptr<CHttpFile>(new CHttpFile(nullptr, request, m_dwContext));
}

void CHttpConnection::Close()
{
    CloseInternetHandle(m_hConnection);
}
