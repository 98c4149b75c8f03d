/*
 * Asks the shell for the number of dropped names, then reads each one into a buffer sized from its
 * reported length, turning file addresses into local paths.
 */
#include "player/DroppedNames.h"

#include "core/FileAddress.h"

#include <string>

std::list<CString> GetDroppedNames(HDROP hDrop)
{
    std::list<CString> names;
    const UINT nCount = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT n = 0; n < nCount; ++n)
    {
        const UINT nLength = ::DragQueryFileW(hDrop, n, nullptr, 0);
        std::wstring name(nLength + 1, L'\0');
        ::DragQueryFileW(hDrop, n, name.data(), nLength + 1);
        name.resize(nLength);
        names.push_back(LocalPathOfFileAddress(CString(name)));
    }
    return names;
}
