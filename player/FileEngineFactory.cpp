#include "player/FileEngineFactory.h"

#include "engines/FFmpeg.h"

// The engine itself refuses what is not a file on a disk (a device, a pipe,
// a folder), however the name spells it, as it does for every input that
// a list it opens names.
CMedia* CreateFFmpegEngine(const FileEngineParams& params)
{
    FFmpegOptions options;
    options.nOpenTimeoutMs = static_cast<int>(params.nOpenTimeoutMs);
    options.giveUp = params.giveUp;
    return new FFmpeg(params.pDebugDlg, params.hInstance, params.hOwner, params.pSettings, params.strTitle,
                      params.strPath, params.crBackground, params.hIcon, params.rcClient, params.rcVideoArea, options);
}
