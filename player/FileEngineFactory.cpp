#include "player/FileEngineFactory.h"

#include "engines/FFmpeg.h"
#include "engines/WebAddress.h"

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

bool IsMissingLocalFile(const CString& name)
{
    if (name.IsEmpty() || IsWebAddress(name))
        return false;
    // FFmpeg's file protocol drops its own prefix, and opens a long path or
    // one ending in a blank or a dot as it stands, through "\\?\", where
    // the system would trim it: those are left to the engine.
    const CString path = name.Left(5) == L"file:" ? name.Mid(5) : name;
    const wchar_t last = path[path.GetLength() - 1];
    if (path.IsEmpty() || path.GetLength() >= MAX_PATH || last == L' ' || last == L'.')
        return false;
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; // a folder does not open as media
    switch (::GetLastError())
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NOT_READY: // a drive without its disc
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return true;
    default:
        // Denied, locked, a network error: the engine's open tells.
        return false;
    }
}
