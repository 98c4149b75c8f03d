#pragma once

#include "platform/framework/String.h"

#include <windows.h>

#include <vector>

// Limits on fetching a list from the web. A list is a few kilobytes; the
// limits keep a wrong address, a slow or an endless server from holding the
// window for long.
struct WebListLimits
{
    DWORD nConnectTimeoutMs = 10000;
    DWORD nReceiveTimeoutMs = 10000; // silence between two reads
    DWORD nTotalTimeoutMs = 20000;   // the whole reply
    size_t nMaxBytes = 4 * 1024 * 1024;
};

enum class WebListResult
{
    Ok,
    NotHttp,   // no http or https address: nothing was sent
    NoReply,   // no connection, or a silence longer than the receive time-out
    HttpError, // a status other than 2xx
    TooLarge,
    TimedOut, // the whole reply took longer than allowed
};

// Fetches the whole body of a 2xx reply with the player's request headers.
// bytes is left empty unless the result is Ok.
WebListResult FetchWebList(const CString& url, std::vector<BYTE>& bytes, const WebListLimits& limits = WebListLimits());
