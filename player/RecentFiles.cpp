/*
 * Keeps the recent-file list in the registry under the current user, opening the history key anew
 * for each operation. Add shifts name and path values down a slot pair by pair, so a slot's name
 * and path move together. GetName and GetPath read single values, FillMenu builds the menu from
 * the names, and Clear deletes the whole sub-key.
 */
#include "player/RecentFiles.h"

#include "core/RegistryKey.h"
#include "core/Settings.h"

namespace
{

const wchar_t kHistoryKey[] = L"VideoHistory";

CString HistoryKeyPath()
{
    return CSettings::GetProductKeyPath() + L"\\" + kHistoryKey;
}

CString NameValue(int slot)
{
    CString name;
    name.Format(L"%d_Name", slot);
    return name;
}

CString PathValue(int slot)
{
    CString name;
    name.Format(L"%d_FullFilename", slot);
    return name;
}

bool ReadValue(const CString& valueName, CString& text)
{
    CRegistryKey key;
    return key.Open(HKEY_CURRENT_USER, HistoryKeyPath(), KEY_READ) &&
           key.QueryString(valueName, text, kMaxRegistryText);
}

// Copies one value a slot down. A missing value removes the one below, so a
// name never ends up beside another file's path.
void MoveValueDown(CRegistryKey& key, const CString& from, const CString& to)
{
    CString text;
    if (key.QueryString(from, text, kMaxRegistryText))
        key.SetString(to, text);
    else
        key.DeleteValue(to);
}

// A menu item shows "&" as an underline unless it is doubled.
CString MenuText(const CString& text)
{
    CString escaped = text;
    escaped.Replace(L"&", L"&&");
    return escaped;
}

} // namespace

bool CRecentFiles::Add(const CString& mediaName, const CString& path)
{
    // A text that could not be read back would take a slot that shows
    // nothing and push a readable entry out.
    if (mediaName.GetLength() >= kMaxRegistryText || path.GetLength() >= kMaxRegistryText)
        return false;

    CRegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, HistoryKeyPath(), KEY_READ | KEY_WRITE))
        return false;

    // Without a match, slots 4 to 1 move to 5 to 2, dropping slot 5. A match in slot s moves only
    // slots 1 to s-1, overwriting the old entry. Example: the file in slot 3 means 2 goes to 3, 1
    // goes to 2, then slot 1 gets the file.
    int lastToMove = kSlots - 1;
    for (int slot = 1; slot <= kSlots; ++slot)
    {
        CString name;
        // A slot whose name cannot be read is skipped, never taken as a match.
        if (!key.QueryString(NameValue(slot), name, kMaxRegistryText) || name != mediaName)
            continue;
        if (slot == 1)
        {
            key.SetString(PathValue(1), path);
            return false;
        }
        lastToMove = slot - 1;
        break;
    }

    for (int slot = lastToMove; slot >= 1; --slot)
    {
        MoveValueDown(key, NameValue(slot), NameValue(slot + 1));
        MoveValueDown(key, PathValue(slot), PathValue(slot + 1));
    }
    key.SetString(NameValue(1), mediaName);
    key.SetString(PathValue(1), path);
    return true;
}

bool CRecentFiles::GetName(int slot, CString& name)
{
    return ReadValue(NameValue(slot), name);
}

bool CRecentFiles::GetPath(int slot, CString& path)
{
    return ReadValue(PathValue(slot), path);
}

void CRecentFiles::Clear()
{
    // Deleting through the parent key removes the sub-key with all its values; nothing happens
    // when the product key cannot be opened.
    CRegistryKey productKey;
    if (productKey.Open(HKEY_CURRENT_USER, CSettings::GetProductKeyPath(), KEY_READ | KEY_WRITE))
        ::RegDeleteTreeW(productKey, kHistoryKey);
}

int CRecentFiles::FillMenu(HMENU menu, const CString& clearText)
{
    // Deleting from the last position down keeps the positions still to delete valid.
    for (int position = ::GetMenuItemCount(menu) - 1; position >= 0; --position)
        ::DeleteMenu(menu, position, MF_BYPOSITION);

    int shown = 0;
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, HistoryKeyPath(), KEY_READ))
    {
        for (int slot = 1; slot <= kSlots; ++slot)
        {
            CString name;
            // A missing slot is skipped, but each item keeps its own slot's command, so ids can
            // have gaps: slots 1 and 3 give 58001 and 58003.
            if (!key.QueryString(NameValue(slot), name, kMaxRegistryText))
                continue;
            ::AppendMenuW(menu, MF_STRING, kClearCommand + slot, MenuText(name));
            ++shown;
        }
    }
    // The separator and the clear command appear only with at least one file.
    if (shown > 0)
    {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(menu, MF_STRING, kClearCommand, clearText);
    }
    return shown;
}
