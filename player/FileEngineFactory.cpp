#include "player/FileEngineFactory.h"

#include "core/Allgemein.h"
#include "engines/FFmpeg.h"

CMedia* CreateFFmpegEngine(const FileEngineParams& params)
{
    // A local name that is not a file on a disk (a device such as COM1 or
    // CON, a pipe, a folder) is never handed to the engine, whose reading
    // could block on it for ever: it fails as a file that does not open.
    if (params.strPath.Find(L"://") < 0 && !CAllgemein::IsDiskFile(params.strPath))
        return nullptr;
    FFmpegOptions options;
    if (params.nOpenTimeoutMs > 0)
        options.nOpenTimeoutMs = static_cast<int>(params.nOpenTimeoutMs);
    return new FFmpeg(params.pDebugDlg, params.hInstance, params.hOwner, params.pSettings, params.strTitle,
                      params.strPath, params.crBackground, params.hIcon, params.rcClient, params.rcVideoArea, options);
}
