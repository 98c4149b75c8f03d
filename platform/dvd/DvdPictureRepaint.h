#pragma once

#include <unknwn.h>

// Our navigator's own interface, found on its IDvdControl2: it shows its
// picture again. Wine's video renderer draws a picture only as it arrives,
// so a window resized or uncovered while the graph is paused, or on a
// menu's still, would otherwise show what lay there before.
struct IDvdPictureRepaint : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE RepaintPicture() = 0;
};

// {05D9A3B9-5B07-442C-8087-FFD1A2B227D9}
constexpr IID IID_IDvdPictureRepaint = {0x05d9a3b9, 0x5b07, 0x442c, {0x80, 0x87, 0xff, 0xd1, 0xa2, 0xb2, 0x27, 0xd9}};
