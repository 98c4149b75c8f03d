#include "player/FileEngineFactory.h"

#include "engines/FFmpeg.h"

CMedia* CreateFFmpegEngine(const FileEngineParams& params)
{
    return new FFmpeg(params.pDebugDlg, params.hInstance, params.hOwner, params.pSettings, params.strTitle,
                      params.strPath, params.crBackground, params.hIcon, params.rcClient, params.rcVideoArea);
}
