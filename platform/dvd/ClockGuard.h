#pragma once

#include <windows.h>
#include <strmif.h>

// Wine's system clock can lose the wake-up that ends its advise thread: a
// clock released just after an advice was set or fired then waits for that
// thread forever, and the graph holding it never finishes closing. A periodic
// advice keeps the thread waking, so it always sees the stop. Call once for
// each clock a graph hands out; the advice lasts as long as the clock.
void KeepClockReleasable(IReferenceClock* clock);
