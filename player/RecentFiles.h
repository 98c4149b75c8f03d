#pragma once

#include "platform/framework/String.h"

#include <windows.h>

// The five most recently opened files: the product key's "VideoHistory"
// sub-key, slot 1 the newest. Slot n holds "<n>_Name" (the media name, the
// menu text) and "<n>_FullFilename" (the path to open). A slot may be
// missing; slots are not compacted.
class CRecentFiles
{
public:
    static constexpr int kSlots = 5;
    static constexpr UINT kClearCommand = 58000;     // deletes the list
    static constexpr UINT kFirstFileCommand = 58001; // slot 1; slot n is 58000 + n

    // Puts the file into slot 1, moving the slots above its old place (or
    // all of them) down by one. False when the list did not change: the file
    // was in slot 1 already (its path is rewritten), or it cannot be stored.
    static bool Add(const CString& mediaName, const CString& path);
    static bool GetName(int slot, CString& name);
    static bool GetPath(int slot, CString& path);
    static void Clear();

    // Replaces the menu's items by one per present slot, then a separator and
    // the clear command. The number of slots shown; 0 leaves the menu empty.
    static int FillMenu(HMENU menu, const CString& clearText);
};
