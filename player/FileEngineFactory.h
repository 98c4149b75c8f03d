#pragma once

#include <windows.h>

#include "platform/framework/String.h"

#include <functional>

class CDebugDlg;
class CMedia;
class CSettings;

// What the main window hands to the engine it creates for a media path.
struct FileEngineParams
{
    CDebugDlg* pDebugDlg; // null: no tracing
    HINSTANCE hInstance;
    HWND hOwner;
    CSettings* pSettings;
    CString strTitle;
    CString strPath;
    COLORREF crBackground;
    HICON hIcon;
    RECT rcClient;
    RECT rcVideoArea;
    // How long opening may take at most; 0: the engine's own limit.
    DWORD nOpenTimeoutMs = 0;
    // Asked every 10 to 20 ms while the engine waits for its open: true ends
    // the wait at once, and the open fails.
    std::function<bool()> giveUp;
};

// Makes the engine that every media file and web address plays in; the caller
// owns the result, opened or not, and null stands for a name that no engine
// opens. Tests put their own in its place.
using FileEngineFactory = CMedia* (*)(const FileEngineParams& params);

// The player's own: the FFmpeg engine.
CMedia* CreateFFmpegEngine(const FileEngineParams& params);

// Whether a name is a local file that the engine would find missing, told
// by one look at the disk, before anything is made for it. False for a web
// address and whenever the look does not make it certain. The look may
// block as long as the disk does: call it where a wait for it is bounded.
using MissingFileTest = bool (*)(const CString& name);

// The player's own: the name as the FFmpeg engine opens it.
bool IsMissingLocalFile(const CString& name);
