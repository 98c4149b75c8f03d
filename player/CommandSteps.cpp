/*
 * Value steps for the player's commands: each function takes the current zoom, rate or volume
 * state and returns the next one, leaving it to the caller to apply. Every volume step converts
 * through whole percent, so the setting lands on a value the sliders can show. The volume steps
 * share nVolumeBeforeMute as the level that unmuting returns to. ScreenshotPrefix builds a path
 * prefix from a folder and a media name.
 */
#include "player/CommandSteps.h"

#include "core/Allgemein.h"
#include "engines/Screenshot.h"
#include "engines/VolumeUnits.h"

#include <algorithm>

namespace
{

const double kFastestRate = 64.0; // doubling reaches this: back to normal speed
const int kCoarseVolumeStep = 10; // percent
const int kFineVolumeStep = 1;

} // namespace

ZoomPair StepZoom(ZoomPair current, ZoomAxis axis, double dDelta, bool bKeepAspect)
{
    // These references point into the copy, so one step changes whichever factor the axis names.
    double& dChanged = axis == ZoomAxis::Horizontal ? current.dX : current.dY;
    double& dOther = axis == ZoomAxis::Horizontal ? current.dY : current.dX;
    dChanged += dDelta;
    if (bKeepAspect)
        dOther = dChanged;
    return current;
}

RateRequest FastForwardRate(double dCurrent)
{
    const double dDoubled = 2.0 * dCurrent;
    // From 16, the doubled 32 is kept; from 32, it reaches 64 and drops to 1. A stop (0) or any
    // backward rate also gives 1.
    const double dRate = dDoubled <= 0.0 || dDoubled >= kFastestRate ? 1.0 : dDoubled;
    return {dRate, 1.0};
}

RateRequest FastBackwardRate(double dCurrent)
{
    const double dDoubled = 2.0 * dCurrent;
    // From -32, the next doubling reaches -64, so the rate goes back to -1 with no fall-back.
    if (dDoubled <= -kFastestRate)
        return {-1.0, std::nullopt};
    return {dDoubled >= 0.0 ? -1.0 : dDoubled, -1.0};
}

RateRequest FixedRate(double dRate)
{
    return {dRate, 1.0};
}

VolumeState QuieterVolume(VolumeState state, bool bFine)
{
    int nPercent = VolumeToPercent(state.nVolume);
    // Only an audible volume is kept for unmuting; a step taken at 0 percent leaves
    // nVolumeBeforeMute as it was.
    if (nPercent > 0)
    {
        state.nVolumeBeforeMute = state.nVolume;
        nPercent = std::max(0, nPercent - (bFine ? kFineVolumeStep : kCoarseVolumeStep));
    }
    state.nVolume = PercentToVolume(nPercent);
    return state;
}

VolumeState LouderVolume(VolumeState state, bool bFine)
{
    int nPercent = VolumeToPercent(state.nVolume);
    if (nPercent < 100)
        nPercent = std::min(100, nPercent + (bFine ? kFineVolumeStep : kCoarseVolumeStep));
    state.nVolume = PercentToVolume(nPercent);
    return state;
}

VolumeState ToggleMuteVolume(VolumeState state)
{
    // Whole percent first, so that unmuting comes back to what the slider showed.
    state.nVolume = PercentToVolume(VolumeToPercent(state.nVolume));
    // The comparison comes after rounding, so a setting whose whole percent is 0 counts as muted.
    if (state.nVolume == kVolumeSilent)
    {
        state.nVolume = state.nVolumeBeforeMute == kVolumeSilent ? kVolumeFull : state.nVolumeBeforeMute;
    }
    else
    {
        state.nVolumeBeforeMute = state.nVolume;
        state.nVolume = kVolumeSilent;
    }
    return state;
}

// The name comes from outside (a disc label, a file or web name): only the
// characters a file name may hold go into the path.
CString ScreenshotPrefix(const CString& strFolder, const CString& strMediaName)
{
    // Only the last dot ends the name: "a.b.mkv" gives "a.b", and a name without a dot is kept
    // whole.
    const int nDot = strMediaName.ReverseFind(L'.');
    const CString strName = nDot >= 0 ? strMediaName.Left(nDot) : strMediaName;
    CString strSafeName;
    for (int i = 0; i < strName.GetLength(); ++i)
    {
        if (IsFileNameCharacter(strName[i]))
            strSafeName += strName[i];
    }
    return CAllgemein::AddTrailingBackslash(strFolder) + strSafeName;
}
