#pragma once

#include <windows.h>

#include "platform/framework/String.h"

// Readers of the command-line option values. The values come from the
// program's own command line and from a second start's hand-over, so each
// reader accepts any text: what it cannot use it reports as absent, and no
// number it reads can overflow.

// A pair of opposite options such as "/loop" and "/noloop": given together,
// neither acts.
enum class PairedOption
{
    Neither,
    On,
    Off,
    Both,
};

PairedOption ChoosePairedOption(bool bOn, bool bOff);

// The widest or tallest video area a size option can ask for: the window's
// size messages carry the client size in 16 bits.
constexpr int kMaxOptionVideoExtent = 32767;

// "size:": "640x480" (or "640X480") is a video area in pixels; "2x" or "0.5x"
// scales the source video. Each number is read up to its first character
// that cannot continue a decimal number.
struct VideoSizeOption
{
    bool bValid;   // false: the text asks for no size
    bool bFactor;  // dWidth scales the source video size
    double dWidth; // pixels, or the factor
    double dHeight;
};

VideoSizeOption ParseVideoSizeOption(const CString& strValue);
// The video area the option asks for, held within 0..kMaxOptionVideoExtent.
SIZE ResolveVideoSize(const VideoSizeOption& option, SIZE sourceVideo);

// "jumptopos:": seconds, fractions allowed, as hundredths of a second
// (truncated). False for zero, a negative number or no number at all;
// positions past the int range of hundredths are held at its end.
bool ParseJumpPosition(const CString& strValue, int* pHundredths);

// "bordercol:": "red,green,blue", each a decimal integer kept to its low
// 8 bits (300 gives 44). False with fewer than two commas.
bool ParseBorderColour(const CString& strValue, COLORREF* pColour);
