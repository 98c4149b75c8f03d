/*
 * Owns one common-controls image list handle for the object's lifetime. Create destroys any
 * earlier list before making a new one. Every other method checks for a null handle first and
 * returns -1, 0 or FALSE rather than calling the API on it.
 */
#include "platform/framework/ImageList.h"

#include "platform/framework/CommonControls.h"

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // Destroying first keeps a second Create from leaking the list made by the first.
    DeleteImageList();
    EnsureCommonControls(ICC_WIN95_CLASSES);
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

void CImageList::DeleteImageList()
{
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    // Cleared even when already null, so the destructor and a later Create never see a stale
    // handle.
    m_hImageList = nullptr;
}

int CImageList::Add(HBITMAP strip, COLORREF mask)
{
    // A null strip is refused here, so ImageList_AddMasked is never given one.
    if (!m_hImageList || !strip)
        return -1;
    return ImageList_AddMasked(m_hImageList, strip, mask);
}

int CImageList::Add(HICON icon)
{
    if (!m_hImageList || !icon)
        return -1;
    return ImageList_AddIcon(m_hImageList, icon);
}

int CImageList::GetImageCount() const
{
    return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0;
}

BOOL CImageList::GetImageInfo(int image, IMAGEINFO* info) const
{
    return m_hImageList && ImageList_GetImageInfo(m_hImageList, image, info);
}

BOOL CImageList::DrawEx(HDC dc, int image, POINT at, SIZE size, COLORREF background, COLORREF foreground,
                        UINT style) const
{
    return m_hImageList &&
           ImageList_DrawEx(m_hImageList, image, dc, at.x, at.y, size.cx, size.cy, background, foreground, style);
}
