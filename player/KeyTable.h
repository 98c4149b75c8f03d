#pragma once

#include "player/PlayerCommand.h"

#include <windows.h>

// The player's fixed bindings of keys and mouse buttons. There are no
// user-defined shortcuts.

enum class EngineKind
{
    None, // no media open
    File, // the FFmpeg engine
    Dvd,  // the DVD engine, whose navigator the keys drive directly
};

// What the bindings look at besides the key.
struct KeyContext
{
    bool bCtrl = false;
    EngineKind engine = EngineKind::None;
    bool bFullScreen = false;
    int nPlaylistCount = 0;
};

// The command of a key press; None for a key outside the table and for a
// binding whose condition does not hold.
InputCommand KeyDownCommand(UINT nVirtualKey, const KeyContext& context);

// Sums the deltas of a wheel into whole notches (120 each), so that a
// fine-resolution wheel reporting small deltas still steps. A turn the other
// way drops what was left over.
class CWheelNotches
{
public:
    // Whole notches now due, rounded toward zero; the rest is kept.
    int Add(int nDelta);
    void Reset() { m_nPending = 0; }

private:
    int m_nPending = 0;
};

// Vertical wheel: seeks by the notches, with media open.
InputCommand WheelSeekCommand(int nNotches, EngineKind engine);
// Tilted wheel: right goes to the next chapter of a DVD or the next playlist
// title, left (or no delta) to the previous one.
InputCommand TiltWheelCommand(int nDelta, EngineKind engine);
// Middle button: play/pause, with media open.
InputCommand MiddleButtonCommand(EngineKind engine);
// Extra buttons (1 or 2, the high word of the message's wParam): quieter and louder.
InputCommand ExtraButtonCommand(WORD nButton);
