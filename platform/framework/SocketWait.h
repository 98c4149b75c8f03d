#pragma once

#include <winsock2.h>

// Waits on non-blocking sockets that end by a deadline (a GetTickCount64
// value) whatever the other side does.
enum class SocketWait
{
    Ready,
    TimedOut,
    Failed,
};

// Milliseconds left, 0 once the deadline has passed.
DWORD MillisecondsLeft(ULONGLONG deadline);

SocketWait WaitForSocket(SOCKET socket, bool bWrite, ULONGLONG deadline);
