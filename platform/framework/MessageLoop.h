#pragma once

#include <windows.h>

// Offers a queued message to our windows before it is dispatched: the target
// window, then its parents up to its top-level window, and, for a top-level
// window other than the main window, the main window last. TRUE: consumed.
BOOL PreTranslateQueuedMessage(MSG* msg);

// Waits for one message, pre-translates and dispatches it. On WM_QUIT it
// stores the exit code (when asked), posts the quit again for any outer
// loop and returns false.
bool PumpMessage(int* exitCode = nullptr);
