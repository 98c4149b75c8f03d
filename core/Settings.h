#pragma once

#include <windows.h>

#include "core/FileAssocs.h"
#include "platform/framework/String.h"

class CRegistryKey;

// Every user option of the player, kept in the current user's registry under
// the product key's "Settings" value names. The persistent store loads itself
// when built and saves itself when deleted; a working copy (for the settings
// dialog) never touches the registry.
class CSettings
{
public:
    explicit CSettings(int bPersistent);
    virtual ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // "Software\Daverin-Software\Lumetra" plus the platform suffix, below HKEY_CURRENT_USER.
    static CString GetProductKeyPath();

    void LoadFromRegistry();
    void SaveToRegistry();
    // Copies everything but the shuffle flag and the persistent flag; the
    // destination gets the file types in reverse order.
    void CopyTo(CSettings* pDestination) const;
    static void CopyMembers(CSettings* pDestination, const CSettings* pSource);
    void ParseDisplaySettings();
    void ValidateScreenshotDirectory();
    void ClearChangedFlags();

    // The file-type list.
    // False, and nothing added, for an extension CFileAssocs does not accept.
    // An extension already listed in another letter case adds its flags to
    // that entry.
    bool AddFileAssociation(const CString& extension, int flags);
    // Letter case does not count; null when not listed.
    CFileAssocs* FindFileAssociation(const CString& extension) const;
    void ResetFileAssociationsToDefault();
    void ApplyFileAssociations();
    // The per-user road: class keys under the current user's "Software\Classes".
    void ApplyUserFileAssociations();
    void FreeFileAssociations();
    void SetCategoryAssociated(int categoryMask, bool associate);
    // Takes the category from the entry, and deletes the entry when no
    // category is left; true when it was deleted.
    bool RemoveFileAssociationFromCategory(CFileAssocs* pEntry, int categoryMask);

    // Stored in "Settings".
    int m_bSingleInstanceMode;
    int m_bStartFullscreen;
    int m_bStartMediaAutomatically;
    int m_bJumpToLastPosition;
    int m_bDeactivatePowerManagement;
    int m_bKeepWindowSize;
    int m_bKeepWindowPos;
    int m_bCenterWindow;
    int m_nWindowWidth;
    int m_nWindowHeight;
    int m_nWindowPosX;
    int m_nWindowPosY;
    int m_bEnableSubtitlesByDefault;
    int m_nProcessPriority;
    CString m_strScreenshotDirectory;
    CString m_strScreenshotFileType;
    CString m_strDisplaySettings;
    CString m_strDisplayDevice;
    CString m_strVideoRenderer;
    int m_nToolBarPos;
    int m_nPlaybackDelay;
    int m_nJumpingRange;
    int m_bAlwaysOnTop;
    int m_bAspectRatio;
    int m_bTitleBar;
    int m_bMenuBar;
    int m_bToolBar;
    int m_bPositionBar;
    int m_bStatusBar;
    int m_bCompactView;
    // Hundredths of a decibel, -10000 (silent) to 0, and -10000 to 10000;
    // loaded without a range check, so their users clamp.
    int m_nVolume;
    int m_nBalance;
    int m_bPlaylistShuffle;
    RECT m_rcPlaylistWindow;
    CString m_strPlaylistDirTree;

    // Written here, read by the application at start-up.
    CString m_strLanguageFile;
    CString m_strLanguageResource;
    int m_nLanguageType; // -1 none, 0 built-in resource, 1 language file

    // Not stored.
    int m_bPersistent;
    int m_nFullscreenWidth;
    int m_nFullscreenHeight;
    HWND m_hMainWnd;
    CFileAssocs* m_pFileAssocs; // head of the file-type list, owned
    int m_bGeneralChanged;
    int m_bDvdChanged;
    int m_bPlaybackChanged;
    int m_bLanguageChanged;
    int m_bFileAssocsChanged;
    int m_bVideoChanged;

private:
    void SaveFileAssociations(HKEY productKey) const;
    void ReadFileAssociations(HKEY productKey, CRegistryKey& fileTypesKey);
};
