/*
 * Opens the menu 8 pixels up and left of the cursor, clamped at 0 on each axis.
 */
#include "player/ContextMenuPlacement.h"

#include <algorithm>

POINT ContextMenuPoint(POINT ptCursor)
{
    const LONG kOffset = 8;
    return {std::max(ptCursor.x - kOffset, 0L), std::max(ptCursor.y - kOffset, 0L)};
}
