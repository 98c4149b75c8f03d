#pragma once

#include "player/FileEngineFactory.h"

class CDVD;

// Makes the DVD engine for a DVD-Video folder or disc; the caller owns the
// result, usable or not (CDVD::HasRenderFailed). Tests put their own in its place.
using DvdEngineFactory = CDVD* (*)(const FileEngineParams& params);

// The player's own: the DVD engine on the system's DVD graph builder.
CDVD* CreateDvdEngine(const FileEngineParams& params);
