#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/framework/String.h"

// A picture the renderer handed back as a packed device-independent bitmap
// (header, colour masks when present, then the rows), checked against the
// buffer that holds it.
struct CapturedImage
{
    const BITMAPINFO* pInfo = nullptr;
    const BYTE* pBits = nullptr;
    size_t nBitsSize = 0; // stride x rows
    int nWidth = 0;
    int nHeight = 0; // rows, whichever way they run
};

// The renderer's buffer is outside input: false unless the header is whole,
// the size is sane, the format is a true-colour one this program can save,
// and every padded row lies inside the buffer.
bool ReadCapturedImage(const BYTE* pData, size_t nSize, CapturedImage& image);

// False for control characters and those a Windows file name cannot hold.
bool IsFileNameCharacter(wchar_t ch);

// "%s_%i." + extension. The prefix is the screenshot folder (with its
// backslash) and the disc label, which may hold anything: what follows the
// folder is the file name, which keeps only characters a file name can hold
// (separators and ".." go); when the prefix does not start with the folder,
// the name starts after its last separator and ".." steps are dropped from the
// folder part. The extension keeps only letters and digits.
CString MakeScreenshotFileName(const CString& strPathPrefix, const CString& strFolder, int nFrame,
                               const CString& strExtension);

// Saves the picture, resampled to the source size when that differs, as BMP
// when the extension is exactly "bmp", else as JPEG. A failed write leaves no
// file behind and answers false.
bool WriteScreenshot(const CapturedImage& image, int nSourceWidth, int nSourceHeight, const CString& strFileName,
                     const CString& strExtension);
