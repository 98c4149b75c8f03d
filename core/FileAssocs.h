#pragma once

#include <windows.h>

#include <functional>

#include "platform/framework/String.h"

constexpr int FILEASSOC_ASSOCIATED = 1;
constexpr int FILEASSOC_VIDEO = 2;
constexpr int FILEASSOC_AUDIO = 4;
constexpr int FILEASSOC_PLAYLIST = 8;

// One file type of the settings' list. Entries are pushed at the head and
// unlink themselves when deleted; the settings store owns them.
class CFileAssocs
{
public:
    CFileAssocs(const CString& extension, int flags, CFileAssocs* pNext);
    virtual ~CFileAssocs();
    CFileAssocs(const CFileAssocs&) = delete;
    CFileAssocs& operator=(const CFileAssocs&) = delete;

    // Extensions end up as registry key names (".<extension>" under
    // "Software\Classes"), also when read back from the user-writable list.
    // Only what would make that name mean another key is refused: an empty
    // name, a backslash (a path separator there), a control character, or
    // more characters than a key name holds. Dots, blanks and any letters
    // stay as typed.
    static constexpr int kMaxExtensionLength = 254; // with the dot, a key name's 255
    static bool IsValidExtension(const wchar_t* extension);

    CString m_strExtension; // without its dot, case kept
    int m_nFlags;
    CFileAssocs* m_pNext; // towards the tail
    CFileAssocs* m_pPrev; // towards the head
};

// Calls `visit` with every value of a "FileAssociations" key: the name and
// the first byte of its data. Values with an unacceptable name or no data
// are passed over. False when an error cut the walk short (the key was
// deleted or replaced meanwhile): what was visited is then only a part.
bool EnumerateFileAssociations(HKEY key, const std::function<void(const CString& extension, int flags)>& visit);
