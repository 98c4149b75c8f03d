/*
 * Checks a packed bitmap returned by the renderer, builds a file name for the screenshot, and
 * writes the picture to disk. ReadCapturedImage fills a CapturedImage that points into the
 * caller's buffer, so that buffer must stay alive until WriteScreenshot has used the image.
 * WriteScreenshot copies the rows into a GDI section, wraps it in a CImage, resamples when asked,
 * and saves. MakeScreenshotFileName splits its prefix into a folder and a name and cleans each
 * part by its own rules.
 */
#include "engines/Screenshot.h"

#include "platform/imaging/Image.h"

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace
{

// Larger pictures than any video renderer hands out are taken as damage.
const LONG kMaxImageSide = 16384;

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

bool IsDotsOnly(const std::wstring& part)
{
    // An empty part is not dots only, so CleanFolder keeps the empty part and its separator, as in
    // a leading double backslash.
    return !part.empty() && part.find_first_not_of(L". ") == std::wstring::npos;
}

// Characters a file name cannot hold become '_'; ".." steps and the dots and
// blanks Windows would drop at the end go.
std::wstring CleanFileName(const std::wstring& name)
{
    std::wstring clean;
    for (wchar_t ch : name)
    {
        // Separators are replaced here too, so a name cannot reach into another folder.
        if (!IsFileNameCharacter(ch))
            clean += L'_';
        else if (ch == L'.' && !clean.empty() && clean.back() == L'.')
            continue;
        else
            clean += ch;
    }
    while (!clean.empty() && (clean.back() == L'.' || clean.back() == L' '))
        clean.pop_back();
    return clean;
}

// The folder's ".." and "." steps are dropped, so a label cannot lead the
// file out of the screenshot folder.
std::wstring CleanFolder(const std::wstring& folder)
{
    std::wstring clean;
    std::wstring part;
    // Runs one step past the end so the last part is flushed as if a separator followed it.
    for (size_t i = 0; i <= folder.size(); ++i)
    {
        if (i == folder.size() || IsSeparator(folder[i]))
        {
            if (!IsDotsOnly(part))
                clean += part;
            // A dropped part also drops its separator: "C:\a\..\b\" becomes "C:\a\b\", the ".."
            // removed rather than resolved.
            if (i < folder.size() && !IsDotsOnly(part))
                clean += L'\\';
            part.clear();
        }
        else
        {
            part += folder[i];
        }
    }
    return clean;
}

} // namespace

bool ReadCapturedImage(const BYTE* pData, size_t nSize, CapturedImage& image)
{
    // Reset first, so a false answer leaves the image empty.
    image = CapturedImage();
    if (!pData || nSize < sizeof(BITMAPINFOHEADER))
        return false;
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(pData);
    const BITMAPINFOHEADER& header = pInfo->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > nSize)
        return false;
    // A negative height means the rows run top-down. The side limits keep the stride times rows at
    // most 65536 x 16384 bytes, so the size computed below cannot overflow.
    if (header.biWidth <= 0 || header.biWidth > kMaxImageSide || header.biHeight == 0 ||
        header.biHeight < -kMaxImageSide || header.biHeight > kMaxImageSide || header.biPlanes != 1)
        return false;

    size_t nOffset = header.biSize;
    switch (header.biCompression)
    {
    case BI_RGB:
        if (header.biBitCount != 16 && header.biBitCount != 24 && header.biBitCount != 32)
            return false;
        break;
    case BI_BITFIELDS:
        if (header.biBitCount != 16 && header.biBitCount != 32)
            return false;
        // Three colour masks follow a header of the first version.
        if (header.biSize == sizeof(BITMAPINFOHEADER))
            nOffset += 3 * sizeof(DWORD);
        break;
    default:
        return false;
    }
    // A palette would sit between header and rows, and none of the accepted formats uses one.
    if (header.biClrUsed != 0)
        return false;

    const size_t nRows = static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    // Every row is padded to a multiple of four bytes.
    const size_t nStride = ((static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    const size_t nBitsSize = nStride * nRows;
    // Checked as a subtraction once nOffset is known to fit, so no sum can wrap.
    if (nOffset > nSize || nBitsSize > nSize - nOffset)
        return false;

    image.pInfo = pInfo;
    image.pBits = pData + nOffset;
    image.nBitsSize = nBitsSize;
    image.nWidth = header.biWidth;
    image.nHeight = static_cast<int>(nRows);
    return true;
}

bool IsFileNameCharacter(wchar_t ch)
{
    // Everything below 32 (the control characters) fails, as does each character listed.
    return ch >= 32 && !std::wcschr(L"<>:\"/\\|?*", ch);
}

CString MakeScreenshotFileName(const CString& strPathPrefix, const CString& strFolder, int nFrame,
                               const CString& strExtension)
{
    const std::wstring prefix(strPathPrefix.GetString());
    size_t nNameStart = prefix.size();
    const size_t nFolderLength = static_cast<size_t>(strFolder.GetLength());
    // The folder must end in a separator and match the prefix case-insensitively. Prefix
    // "C:\Shots\My/Disc" with folder "C:\Shots\" gives the name "My_Disc".
    if (nFolderLength > 0 && nFolderLength <= prefix.size() && IsSeparator(prefix[nFolderLength - 1]) &&
        strPathPrefix.Left(strFolder.GetLength()).CompareNoCase(strFolder) == 0)
        nNameStart = nFolderLength; // everything after the folder is the name
    else
        while (nNameStart > 0 && !IsSeparator(prefix[nNameStart - 1]))
            --nNameStart;

    std::wstring extension;
    for (wchar_t ch : std::wstring(strExtension.GetString()))
    {
        // "j.p g" becomes "jpg"; an extension with no letters or digits leaves the name ending in
        // a dot.
        if (std::iswalnum(ch))
            extension += ch;
    }

    const std::wstring path = CleanFolder(prefix.substr(0, nNameStart)) + CleanFileName(prefix.substr(nNameStart)) +
                              L"_" + std::to_wstring(nFrame) + L"." + extension;
    return CString(path.c_str());
}

bool WriteScreenshot(const CapturedImage& image, int nSourceWidth, int nSourceHeight, const CString& strFileName,
                     const CString& strExtension)
{
    if (!image.pInfo)
        return false;
    // GDI reads the rows either way up and with the colour masks.
    void* pBits = nullptr;
    // The info pointer covers the header and any masks that follow it, so the section gets the
    // same layout and row order as the captured rows.
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, image.pInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap || !pBits)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return false;
    }
    // nBitsSize was computed from this same header as stride times rows, which is the size of the
    // section's rows.
    std::memcpy(pBits, image.pBits, image.nBitsSize);
    ::GdiFlush();

    CImage picture;
    const bool bCreated = picture.CreateFromBitmap(hBitmap);
    ::DeleteObject(hBitmap);
    if (!bCreated)
        return false;
    // Resampling happens only when both source sizes are positive and either one differs from the
    // picture.
    if (nSourceWidth > 0 && nSourceHeight > 0 &&
        (picture.GetWidth() != nSourceWidth || picture.GetHeight() != nSourceHeight) &&
        !picture.Resample(nSourceWidth, nSourceHeight))
        return false;
    const CImage::Format format = strExtension == L"bmp" ? CImage::Format::Bmp : CImage::Format::Jpeg;
    return picture.Save(strFileName, format);
}
