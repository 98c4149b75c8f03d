/*
 * Lists CD/DVD drives as menu items. CDriveSystem wraps the three system calls. ListDiscDriveItems
 * walks the roots it returns, keeps the CD-ROM drives, and labels each one with its volume label
 * or with the no-disc text.
 */
#include "player/DiscDrives.h"

namespace
{

const int kLabelChars = 1024;

} // namespace

std::vector<CString> CDriveSystem::GetDriveRoots()
{
    std::vector<CString> roots;
    // The first call asks only for the buffer length needed; 0 means the call failed.
    const DWORD nLength = ::GetLogicalDriveStringsW(0, nullptr);
    if (nLength == 0)
        return roots;
    std::vector<wchar_t> buffer(nLength + 1, L'\0');
    if (::GetLogicalDriveStringsW(nLength, buffer.data()) == 0)
        return roots;
    // The buffer holds roots that each end in a null, with an empty string ending the list; the
    // extra zeroed slot keeps the walk inside the buffer.
    for (const wchar_t* pRoot = buffer.data(); *pRoot; pRoot += lstrlenW(pRoot) + 1)
        roots.emplace_back(pRoot);
    return roots;
}

UINT CDriveSystem::GetDriveType(const CString& root)
{
    return ::GetDriveTypeW(root);
}

bool CDriveSystem::GetVolumeLabel(const CString& root, CString& label)
{
    wchar_t szLabel[kLabelChars] = {};
    if (!::GetVolumeInformationW(root, szLabel, kLabelChars, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    label = szLabel;
    return true;
}

std::vector<DiscDriveItem> ListDiscDriveItems(CDriveSystem& system, const CString& noDiscText)
{
    std::vector<DiscDriveItem> items;
    for (const CString& root : system.GetDriveRoots())
    {
        if (system.GetDriveType(root) != DRIVE_CDROM)
            continue;
        CString name = root;
        // "D:\" becomes "D:" for the shown name.
        name.Remove(L'\\');
        CString label;
        if (system.GetVolumeLabel(root, label))
            items.push_back({label + L" (" + name + L")", true});
        else
            items.push_back({noDiscText + L" (" + name + L")", false});
    }
    return items;
}
