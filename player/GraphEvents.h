#pragma once

#include "engines/DirectShow.h"

// Hands the engine's waiting graph events to handle (code, param1, param2)
// until none is left. The engine pointer is read again before every event: a
// handler may close the engine (the end of the media opening the next entry
// deletes it), and the drain then ends instead of calling into freed memory.
template <class Handler> void DrainGraphEvents(CDirectShow* const& rpEngine, Handler&& handle)
{
    long nCode = 0;
    long nParam1 = 0;
    long nParam2 = 0;
    while (rpEngine && SUCCEEDED(rpEngine->GetEvent(&nCode, &nParam1, &nParam2)))
        handle(nCode, nParam1, nParam2);
}
