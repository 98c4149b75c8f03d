#include "platform/framework/SocketWait.h"

DWORD MillisecondsLeft(ULONGLONG deadline)
{
    const ULONGLONG now = ::GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

SocketWait WaitForSocket(SOCKET socket, bool bWrite, ULONGLONG deadline)
{
    const DWORD left = MillisecondsLeft(deadline);
    if (left == 0)
        return SocketWait::TimedOut;
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval timeout = {static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
    const int result = ::select(0, bWrite ? nullptr : &ready, bWrite ? &ready : nullptr, &failed, &timeout);
    if (result == 0)
        return SocketWait::TimedOut;
    if (result < 0 || FD_ISSET(socket, &failed))
        return SocketWait::Failed;
    return SocketWait::Ready;
}
