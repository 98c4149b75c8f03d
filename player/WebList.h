#pragma once

#include "platform/framework/String.h"

#include <windows.h>

#include <functional>
#include <vector>

// Limits on fetching a list from the web. A list is a few kilobytes; the
// limits keep a wrong address, a slow, an endless or a looping server from
// holding the window for long.
struct WebListLimits
{
    // Everything: connecting, every redirect, every header and the body.
    DWORD nTotalTimeoutMs = 8000;
    size_t nMaxHeaderBytes = 64 * 1024; // of each reply
    size_t nMaxBytes = 4 * 1024 * 1024; // of the body
    int nMaxRedirects = 5;
    // Asked on the calling thread at least every 50 ms while the fetch
    // waits; true ends it at once with Cancelled.
    std::function<bool()> giveUp;
};

enum class WebListResult
{
    Ok,
    NotHttp,     // no http or https address: nothing was sent
    NoReply,     // no connection, or it broke before the reply was whole
    Untrusted,   // https: the server's certificate is not one for its name
    HttpError,   // a status other than 2xx, 204, or no sound HTTP reply
    BadRedirect, // too many redirects, or one to another scheme
    TooLarge,    // the headers or the body
    TimedOut,    // not all there in time
    Cancelled,   // the limits' giveUp said so
};

// Fetches the whole body of a 2xx reply with the player's request headers,
// following a few redirects. bytes is left empty unless the result is Ok.
WebListResult FetchWebList(const CString& url, std::vector<BYTE>& bytes, const WebListLimits& limits = WebListLimits());

// The server misbehaved in a way that asking it again, as media, would only
// repeat, or is not to be read at all.
bool IsWebListGivenUp(WebListResult result);
