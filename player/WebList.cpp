#include "player/WebList.h"

#include "platform/framework/Internet.h"

namespace
{

// Other players send these; some servers answer differently without them.
const wchar_t kRequestHeaders[] = L"User-Agent: MP3\r\n"
                                  L"Accept: */*\r\n"
                                  L"Icy-MetaData: 1\r\n"
                                  L"Connection: close\r\n";

constexpr DWORD_PTR kContext = 1;

WebListResult ReadBody(CHttpFile& file, std::vector<BYTE>& bytes, const WebListLimits& limits)
{
    const ULONGLONG started = ::GetTickCount64();
    BYTE chunk[16384];
    for (;;)
    {
        // Only what has arrived: a full-buffer read of a dripping server would
        // outlast any deadline.
        const DWORD available = file.GetBytesAvailable();
        if (available == 0)
            return WebListResult::Ok;
        const UINT read = file.Read(chunk, available < sizeof chunk ? available : sizeof chunk);
        if (read == 0)
            return WebListResult::Ok;
        if (bytes.size() + read > limits.nMaxBytes)
            return WebListResult::TooLarge;
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (::GetTickCount64() - started > limits.nTotalTimeoutMs)
            return WebListResult::TimedOut;
    }
}

} // namespace

WebListResult FetchWebList(const CString& url, std::vector<BYTE>& bytes, const WebListLimits& limits)
{
    bytes.clear();
    if (!CInternetSession::IsHttpUrl(url))
        return WebListResult::NotHttp;

    WebListResult result = WebListResult::NoReply;
    try
    {
        CInternetSession session(nullptr, kContext);
        session.SetTimeouts(limits.nConnectTimeoutMs, limits.nReceiveTimeoutMs);
        // A list is read fresh each time: it may change on the server.
        const DWORD flags = INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
        std::unique_ptr<CHttpFile> file = session.OpenURL(url, kContext, flags, kRequestHeaders);
        DWORD status = 0;
        // An error page is no list.
        if (!file->QueryInfoStatusCode(status) || status < 200 || status > 299)
            result = WebListResult::HttpError;
        else
            result = ReadBody(*file, bytes, limits);
    }
    catch (const CInternetException&)
    {
        // Wine reports a receive time-out as an aborted connection: the two
        // cannot be told apart.
        result = WebListResult::NoReply;
    }
    if (result != WebListResult::Ok)
        bytes.clear();
    return result;
}
