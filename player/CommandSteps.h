#pragma once

#include "platform/framework/String.h"

#include <optional>

// The arithmetic of the video, playback and audio commands, apart from the
// window: zoom steps, the speed sequences, the volume steps and mute, the
// screenshot name.

// Zoom: one step changes a factor by this much (1.0 = 100 %).
constexpr double kZoomStep = 0.05;

enum class ZoomAxis
{
    Horizontal,
    Vertical,
};

struct ZoomPair
{
    double dX;
    double dY;
};

// The factors after one step on one axis. Keeping the proportions makes the
// other factor the same new value, even when the two differed before.
// Negative results are left to the engine, which holds them at 0.
ZoomPair StepZoom(ZoomPair current, ZoomAxis axis, double dDelta, bool bKeepAspect);

// Speeds: the rate to ask the engine for and, when the engine refuses it, the
// rate to ask for instead (none: leave it at that).
struct RateRequest
{
    double dRate;
    std::optional<double> fallBack;
};

// Doubles forward speed up to 32, then back to 1; from a stop, a backward or a
// slow rate, to 1.
RateRequest FastForwardRate(double dCurrent);
// Doubles backward speed down to -32, then back to -1; from a stop or any
// forward rate, to -1.
RateRequest FastBackwardRate(double dCurrent);
// A fixed rate (slow forwards or backwards) that falls back to normal speed.
RateRequest FixedRate(double dRate);

// Volume: the setting (hundredths of a decibel, -10000 silent, which is also
// the muted state) with the volume to return to when unmuting. Every step
// works in whole percent of the sliders.
struct VolumeState
{
    int nVolume;
    int nVolumeBeforeMute;
};

// Steps of 10 percent, or 1 with Ctrl. Quieter keeps the volume it started
// from, so that mute at 0 percent returns to the level before the last step.
VolumeState QuieterVolume(VolumeState state, bool bFine);
VolumeState LouderVolume(VolumeState state, bool bFine);
// Mutes, or returns to the kept volume (full volume when none was kept).
VolumeState ToggleMuteVolume(VolumeState state);

// The path prefix of a screenshot: the folder with its backslash and the media
// name up to its last dot, with the characters a file name may not hold left
// out. The engine adds "_", the frame number and the extension.
CString ScreenshotPrefix(const CString& strFolder, const CString& strMediaName);
