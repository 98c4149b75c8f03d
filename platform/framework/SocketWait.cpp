/*
 * Drives non-blocking sockets to a deadline. WaitForSocket repeats select in slices, and
 * SendOnSocket and ReceiveOnSocket call it only after the socket reports WSAEWOULDBLOCK, passing
 * any result other than Ready straight back to their caller. The limit's give-up check runs before
 * each slice.
 */
#include "platform/framework/SocketWait.h"

#include <algorithm>

namespace
{

// How often a wait asks whether its caller gives up.
constexpr DWORD kGiveUpPollMs = 50;

} // namespace

DWORD MillisecondsLeft(ULONGLONG deadline)
{
    const ULONGLONG now = ::GetTickCount64();
    // Once now reaches the deadline the answer is 0 rather than a wrapped-around unsigned
    // difference.
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

SocketWait WaitForSocket(SOCKET socket, bool bWrite, const WaitLimit& limit)
{
    for (;;)
    {
        if (limit.GivesUp())
            return SocketWait::GivenUp;
        DWORD left = MillisecondsLeft(limit.nDeadline);
        if (left == 0)
            return SocketWait::TimedOut;
        // With a give-up check, a wait is cut into slices of at most 50 ms so the check runs again
        // between slices; without one, select waits for the whole remaining time.
        if (limit.giveUp)
            left = std::min(left, kGiveUpPollMs);
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(socket, &ready);
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(socket, &failed);
        // Example: 1234 ms left gives {1 s, 234000 µs}.
        timeval timeout = {static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
        // The socket also goes into the except set, which on Winsock reports a failed connect; a
        // result of 0 is a timed-out slice and loops back to recheck the deadline.
        const int result = ::select(0, bWrite ? nullptr : &ready, bWrite ? &ready : nullptr, &failed, &timeout);
        if (result < 0 || (result > 0 && FD_ISSET(socket, &failed)))
            return SocketWait::Failed;
        if (result > 0)
            return SocketWait::Ready;
    }
}

SocketWait SendOnSocket(SOCKET socket, const char* bytes, size_t size, const WaitLimit& limit)
{
    size_t sent = 0;
    while (sent < size)
    {
        // A partial send advances the offset, and the loop sends the rest.
        const int count = ::send(socket, bytes + sent, static_cast<int>(size - sent), 0);
        if (count > 0)
        {
            sent += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)
            return SocketWait::Failed;
        const SocketWait wait = WaitForSocket(socket, true, limit);
        if (wait != SocketWait::Ready)
            return wait;
    }
    return SocketWait::Ready;
}

namespace
{

// Wine's recv reports a connection the other side reset as one it closed in
// order (0 bytes). A send of no bytes tells them apart: it fails only on a
// reset connection, and puts nothing on the wire.
bool IsClosedInOrder(SOCKET socket)
{
    return ::send(socket, "", 0, 0) != SOCKET_ERROR || ::WSAGetLastError() == WSAEWOULDBLOCK;
}

} // namespace

SocketWait ReceiveOnSocket(SOCKET socket, char* buffer, int size, int& received, const WaitLimit& limit)
{
    for (;;)
    {
        // On an error recv returns -1; it is reset to 0 below so the caller never sees a negative
        // count.
        received = ::recv(socket, buffer, size, 0);
        if (received > 0)
            return SocketWait::Ready;
        // Zero bytes means the peer closed, but only an orderly close counts as Ready, with
        // received left at 0.
        if (received == 0)
            return IsClosedInOrder(socket) ? SocketWait::Ready : SocketWait::Failed;
        received = 0;
        if (::WSAGetLastError() != WSAEWOULDBLOCK)
            return SocketWait::Failed;
        const SocketWait wait = WaitForSocket(socket, false, limit);
        if (wait != SocketWait::Ready)
            return wait;
    }
}
