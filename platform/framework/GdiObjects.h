#pragma once

#include <windows.h>

// Owned GDI objects: each deletes its handle when replaced or destroyed.
template <class Handle> class CGdiObjectT
{
public:
    CGdiObjectT() = default;
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;

    Handle GetSafeHandle() const { return m_handle; }
    operator Handle() const { return m_handle; }

    // Takes ownership of handle, deleting the one held before.
    BOOL Attach(Handle handle)
    {
        DeleteObject();
        m_handle = handle;
        return m_handle != nullptr;
    }

    void DeleteObject()
    {
        if (m_handle)
            ::DeleteObject(m_handle);
        m_handle = nullptr;
    }

private:
    Handle m_handle = nullptr;
};

class CFont : public CGdiObjectT<HFONT>
{
public:
    BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
    // A font of the size in tenths of a point on the screen.
    BOOL CreatePointFont(int tenthsOfPoint, const wchar_t* faceName);
};

class CBrush : public CGdiObjectT<HBRUSH>
{
public:
    BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
};

class CBitmap : public CGdiObjectT<HBITMAP>
{
public:
    BOOL LoadBitmap(UINT id); // from the framework's resource module
};
