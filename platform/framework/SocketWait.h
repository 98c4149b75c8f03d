#pragma once

#include <winsock2.h>

// Waits and transfers on non-blocking sockets that end by a deadline (a
// GetTickCount64 value) whatever the other side does.
enum class SocketWait
{
    Ready,
    TimedOut,
    Failed,
};

// Milliseconds left, 0 once the deadline has passed.
DWORD MillisecondsLeft(ULONGLONG deadline);

SocketWait WaitForSocket(SOCKET socket, bool bWrite, ULONGLONG deadline);

// All of bytes sent: Ready.
SocketWait SendOnSocket(SOCKET socket, const char* bytes, size_t size, ULONGLONG deadline);

// Some bytes into buffer: Ready, with received 0 once the other side closed;
// Failed when it reset the connection.
SocketWait ReceiveOnSocket(SOCKET socket, char* buffer, int size, int& received, ULONGLONG deadline);
