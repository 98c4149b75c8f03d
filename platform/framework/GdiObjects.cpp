#include "platform/framework/GdiObjects.h"

#include "platform/framework/WinApp.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmapW(GetResourceInstance(), MAKEINTRESOURCEW(id)));
}
