/*
 * Shows the shell's folder browser and turns the chosen item into a file-system path. The item
 * list is freed with the shell allocator; a cancel, or an item with no path, returns false and
 * leaves strPath unchanged.
 */
#include "platform/framework/FolderBrowser.h"

#include <shlobj.h>

bool BrowseForFolder(HWND hOwner, const CString& strTitle, CString& strPath)
{
    IMalloc* pMalloc = nullptr;
    if (FAILED(::SHGetMalloc(&pMalloc)) || !pMalloc)
        return false;

    BROWSEINFOW info = {};
    info.hwndOwner = hOwner;
    info.lpszTitle = strTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    bool bChosen = false;
    if (PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&info))
    {
        wchar_t szPath[MAX_PATH] = {};
        if (::SHGetPathFromIDListW(pidl, szPath))
        {
            strPath = szPath;
            bChosen = true;
        }
        // The item list comes from the shell allocator, so that allocator has to free it.
        pMalloc->Free(pidl);
    }
    pMalloc->Release();
    return bChosen;
}
