#pragma once

#include <windows.h>
#include <commctrl.h>

// An image list, owned: destroyed with the object.
class CImageList
{
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // flags: ILC_COLOR* | ILC_MASK; grow 0 means the list never grows
    // beyond what Add asks for.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    void DeleteImageList();

    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    // A strip of images side by side; mask is the transparent colour.
    // Returns the index of the first image added, -1 on failure.
    int Add(HBITMAP strip, COLORREF mask);
    int Add(HICON icon);

    int GetImageCount() const;
    BOOL GetImageInfo(int image, IMAGEINFO* info) const;
    BOOL DrawEx(HDC dc, int image, POINT at, SIZE size, COLORREF background, COLORREF foreground, UINT style) const;

private:
    HIMAGELIST m_hImageList = nullptr;
};
