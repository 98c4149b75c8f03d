#pragma once

#include <windows.h>

// Where the context menu opens for a cursor position: a little up and left of
// the cursor, so that the pointer lands on its first item, never at a
// negative coordinate.
POINT ContextMenuPoint(POINT ptCursor);
