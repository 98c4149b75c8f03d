#pragma once

#include <windows.h>

#include "platform/framework/String.h"

// Lets the user pick a file-system folder under the desktop; false when
// cancelled. Tests put their own in its place.
using FolderBrowser = bool (*)(HWND hOwner, const CString& strTitle, CString& strPath);

// The shell's folder browser.
bool BrowseForFolder(HWND hOwner, const CString& strTitle, CString& strPath);
