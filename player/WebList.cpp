/*
 * Downloads a playlist over HTTP or HTTPS within hard limits. FetchWebList checks and cracks the
 * address, then sends one HttpGet request per hop, following redirects until a 2xx body arrives or
 * a limit is hit. Each redirect target is resolved against the current address and cracked again
 * before the next request. HttpGet's results map onto WebListResult.
 */
#include "player/WebList.h"

#include "platform/framework/HttpGet.h"
#include "platform/framework/Internet.h"

#include <cwchar>
#include <string>

namespace
{

// Other players send these; some servers answer differently without them.
const char kRequestHeaders[] = "User-Agent: MP3\r\n"
                               "Accept: */*\r\n"
                               "Icy-MetaData: 1\r\n"
                               "Connection: close\r\n";

bool IsRedirect(int status)
{
    // Only these statuses are followed; other 3xx replies, and these without a Location, fall
    // through to the status check and become HttpError.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request's answer: its status, where a redirect points, the body of a
// 2xx reply.
struct Hop
{
    int nStatus = 0;
    CString strLocation;
    std::vector<BYTE> body;
};

// The parts HttpGet needs; object is the path with its query, without the fragment.
struct Address
{
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring object;
};

// The port as written, when there is one: 1 to 65535 in decimal digits.
// WinInet takes 70000 for 4464.
bool HasValidPort(const CString& url)
{
    const std::wstring text = url.Str();
    const size_t scheme = text.find(L"://");
    if (scheme == std::wstring::npos)
        return false;
    const size_t start = scheme + 3;
    std::wstring authority = text.substr(start, text.find_first_of(L"/?#", start) - start);
    authority.erase(0, authority.rfind(L'@') == std::wstring::npos ? 0 : authority.rfind(L'@') + 1);
    // An IPv6 address holds colons of its own.
    const size_t bracket = authority.rfind(L']');
    const size_t colon = authority.rfind(L':');
    // No colon, or one only inside the brackets as in "[::1]", means the scheme's default port; so
    // does a bare trailing colon.
    if (colon == std::wstring::npos || (bracket != std::wstring::npos && colon < bracket))
        return true;
    const std::wstring digits = authority.substr(colon + 1);
    if (digits.empty())
        return true;
    // More than five digits or any non-digit fails before conversion, so wcstoul cannot overflow;
    // "99999" then fails the range test.
    if (digits.size() > 5 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    const unsigned long port = std::wcstoul(digits.c_str(), nullptr, 10);
    return port >= 1 && port <= 65535;
}

bool Crack(const CString& url, Address& address)
{
    if (!HasValidPort(url))
        return false;
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    // Nonzero lengths with null pointers make InternetCrackUrlW point into url instead of copying,
    // so the lengths, not terminators, bound each part.
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(url, 0, 0, &parts) || !parts.lpszHostName || parts.dwHostNameLength == 0)
        return false;
    address.scheme = parts.nScheme;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    if (parts.lpszUrlPath)
        address.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo)
        address.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // A fragment is the client's own.
    address.object = address.object.substr(0, address.object.find(L'#'));
    // Only http and https pass; the caller reports any other scheme as NotHttp or BadRedirect.
    return address.scheme == INTERNET_SCHEME_HTTP || address.scheme == INTERNET_SCHEME_HTTPS;
}

WebListResult FromHttpGet(HttpGetResult result)
{
    switch (result)
    {
    case HttpGetResult::Ok:
        return WebListResult::Ok;
    case HttpGetResult::TimedOut:
        return WebListResult::TimedOut;
    case HttpGetResult::HeadersTooLarge:
    case HttpGetResult::BodyTooLarge:
        return WebListResult::TooLarge;
    case HttpGetResult::BadReply:
        return WebListResult::HttpError;
    case HttpGetResult::Untrusted:
        return WebListResult::Untrusted;
    case HttpGetResult::Cancelled:
        return WebListResult::Cancelled;
    case HttpGetResult::NoConnection:
        break;
    }
    // NoConnection and any value not listed above end here.
    return WebListResult::NoReply;
}

// On a socket of our own, TLS included: the deadline and the caps hold for
// the headers too, which WinInet reads whole before it returns.
WebListResult Fetch(const Address& address, ULONGLONG deadline, const WebListLimits& limits, Hop& hop)
{
    HttpGetLimits getLimits;
    getLimits.nDeadline = deadline;
    getLimits.nMaxHeaderBytes = limits.nMaxHeaderBytes;
    getLimits.nMaxBodyBytes = limits.nMaxBytes;
    getLimits.giveUp = limits.giveUp;
    HttpGetReply reply;
    const WebListResult result =
        FromHttpGet(HttpGet(address.scheme == INTERNET_SCHEME_HTTPS, address.host, address.port, address.object,
                            kRequestHeaders, getLimits, true, reply));
    hop.nStatus = reply.nStatus;
    hop.strLocation = CString(reply.strLocation);
    hop.body.swap(reply.body);
    return result;
}

// The redirect's target, resolved against the address that sent it.
bool ResolveLocation(const CString& base, const CString& location, CString& target)
{
    // This first call, without a buffer, only reports the needed size in length; 0 or more than
    // 64K characters stops here.
    DWORD length = 0;
    ::InternetCombineUrlW(base, location, nullptr, &length, 0);
    if (length == 0 || length > 64 * 1024)
        return false;
    // Room for length characters plus one; the second call sets length to the characters written,
    // and resize drops the rest.
    std::wstring combined(length + 1, L'\0');
    if (!::InternetCombineUrlW(base, location, &combined[0], &length, 0))
        return false;
    combined.resize(length);
    target = CString(combined);
    return true;
}

} // namespace

WebListResult FetchWebList(const CString& url, std::vector<BYTE>& bytes, const WebListLimits& limits)
{
    bytes.clear();
    Address address;
    if (!CInternetSession::IsHttpUrl(url) || !Crack(url, address))
        return WebListResult::NotHttp;

    // One deadline for all hops: a redirect does not restart the clock.
    const ULONGLONG deadline = ::GetTickCount64() + limits.nTotalTimeoutMs;
    CString current = url;
    for (int redirects = 0;; ++redirects)
    {
        Hop hop;
        const WebListResult result = Fetch(address, deadline, limits, hop);
        if (result != WebListResult::Ok)
            return result;
        if (IsRedirect(hop.nStatus) && !hop.strLocation.IsEmpty())
        {
            CString target;
            // redirects counts those already followed: with the default of 5, five are followed
            // and a sixth redirect reply is BadRedirect. Crack rewrites address for the next
            // request.
            if (redirects >= limits.nMaxRedirects || !ResolveLocation(current, hop.strLocation, target) ||
                !CInternetSession::IsHttpUrl(target) || !Crack(target, address))
                return WebListResult::BadRedirect;
            current = target;
            continue;
        }
        // An error page is no list, nor is "no content".
        if (hop.nStatus < 200 || hop.nStatus > 299 || hop.nStatus == 204)
            return WebListResult::HttpError;
        // Only here does bytes get content, so every failure leaves it as cleared at the start.
        bytes.swap(hop.body);
        return WebListResult::Ok;
    }
}

bool IsWebListGivenUp(WebListResult result)
{
    return result == WebListResult::TimedOut || result == WebListResult::TooLarge ||
           result == WebListResult::BadRedirect || result == WebListResult::Untrusted ||
           result == WebListResult::Cancelled;
}
