#pragma once

#include <winsock2.h>

#include <functional>

// Waits and transfers on non-blocking sockets that end by a deadline (a
// GetTickCount64 value) whatever the other side does, and earlier when the
// caller gives up: giveUp, when set, is asked on the waiting thread before
// each wait and at least every 50 ms while it lasts.
struct WaitLimit
{
    ULONGLONG nDeadline = 0;
    std::function<bool()> giveUp;

    bool GivesUp() const { return giveUp && giveUp(); }
};

enum class SocketWait
{
    Ready,
    TimedOut,
    Failed,
    GivenUp,
};

// Milliseconds left, 0 once the deadline has passed.
DWORD MillisecondsLeft(ULONGLONG deadline);

SocketWait WaitForSocket(SOCKET socket, bool bWrite, const WaitLimit& limit);

// All of bytes sent: Ready.
SocketWait SendOnSocket(SOCKET socket, const char* bytes, size_t size, const WaitLimit& limit);

// Some bytes into buffer: Ready, with received 0 once the other side closed;
// Failed when it reset the connection.
SocketWait ReceiveOnSocket(SOCKET socket, char* buffer, int size, int& received, const WaitLimit& limit);
