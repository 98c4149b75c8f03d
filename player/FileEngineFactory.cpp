#include "player/FileEngineFactory.h"

#include "engines/FFmpeg.h"

CMedia* CreateFFmpegEngine(const FileEngineParams& params)
{
    FFmpegOptions options;
    if (params.nOpenTimeoutMs > 0)
        options.nOpenTimeoutMs = static_cast<int>(params.nOpenTimeoutMs);
    return new FFmpeg(params.pDebugDlg, params.hInstance, params.hOwner, params.pSettings, params.strTitle,
                      params.strPath, params.crBackground, params.hIcon, params.rcClient, params.rcVideoArea, options);
}
