/*
 * Loads and saves the player's options in the current user's registry and keeps the list of file
 * types it handles. The kStoredValues table drives loading, saving and copying alike: each entry
 * names a registry value and, by its kind, either an int member, a CString member or one part of
 * the playlist window rectangle. The file-type list is a singly linked list owned by
 * m_pFileAssocs, new entries going in front. It is read and written under a named lock shared by
 * all instances. It is written by building a replacement key and swapping it in, and read again
 * when a read was cut short.
 */
#include "core/Settings.h"

#include <climits>
#include <iterator>

#include "core/Allgemein.h"
#include "core/RegistryKey.h"

namespace
{

// Volume and balance are stored with this added, so that they are never negative.
constexpr LONGLONG kLevelOffset = 10000;

// Every start loads the file types and saves them at its exit, so a burst of
// second starts replaces the key many times at once: they take turns. A save
// takes milliseconds; a holder that hangs is not waited for beyond this.
constexpr DWORD kFileTypesLockTimeoutMs = 10000;

// Built from the application name only, so every instance of the program takes the same lock for
// loading and saving.
CString FileTypesLockName()
{
    return CAllgemein::GetAppName() + L".FileAssociations";
}

enum class ValueKind
{
    Number,
    Level, // volume or balance, stored with kLevelOffset added
    Text,
    ScreenshotFolder, // checked right after it is read
    ScreenshotType,   // only "jpg" or "bmp"
    PlaylistWindow,   // one of the four values behind m_rcPlaylistWindow
};

enum PlaylistWindowPart
{
    PlaylistX,
    PlaylistY,
    PlaylistWidth,
    PlaylistHeight
};

// Number and Level entries set only pNumber and Text-like entries only pText. PlaylistWindow
// entries leave both null and use nPlaylistPart as an index into a four-slot array; CopyMembers
// relies on these nulls to skip them.
struct CStoredValue
{
    const wchar_t* pszName;
    ValueKind kind;
    int CSettings::*pNumber;
    CString CSettings::*pText;
    int nPlaylistPart;
};

constexpr CStoredValue Number(const wchar_t* name, int CSettings::*member)
{
    return {name, ValueKind::Number, member, nullptr, 0};
}

constexpr CStoredValue Level(const wchar_t* name, int CSettings::*member)
{
    return {name, ValueKind::Level, member, nullptr, 0};
}

constexpr CStoredValue Text(const wchar_t* name, CString CSettings::*member, ValueKind kind = ValueKind::Text)
{
    return {name, kind, nullptr, member, 0};
}

constexpr CStoredValue PlaylistWindow(const wchar_t* name, int part)
{
    return {name, ValueKind::PlaylistWindow, nullptr, nullptr, part};
}

// In the order in which they are read.
const CStoredValue kStoredValues[] = {
    Number(L"SingleInstanceMode", &CSettings::m_bSingleInstanceMode),
    Number(L"StartFullscreen", &CSettings::m_bStartFullscreen),
    Number(L"StartMediaAutomatically", &CSettings::m_bStartMediaAutomatically),
    Number(L"JumpToLastPosition", &CSettings::m_bJumpToLastPosition),
    Number(L"DeactivatePowerManagement", &CSettings::m_bDeactivatePowerManagement),
    Number(L"KeepWindowSize", &CSettings::m_bKeepWindowSize),
    Number(L"KeepWindowPos", &CSettings::m_bKeepWindowPos),
    Number(L"CenterWindow", &CSettings::m_bCenterWindow),
    Number(L"WindowWidth", &CSettings::m_nWindowWidth),
    Number(L"WindowHeight", &CSettings::m_nWindowHeight),
    Number(L"WindowPosX", &CSettings::m_nWindowPosX),
    Number(L"WindowPosY", &CSettings::m_nWindowPosY),
    Number(L"EnableSubtitlesByDefault", &CSettings::m_bEnableSubtitlesByDefault),
    Number(L"ProcessPriority", &CSettings::m_nProcessPriority),
    Text(L"ScreenshotDirectory", &CSettings::m_strScreenshotDirectory, ValueKind::ScreenshotFolder),
    Text(L"ScreenshotFileType", &CSettings::m_strScreenshotFileType, ValueKind::ScreenshotType),
    Text(L"DisplaySettings", &CSettings::m_strDisplaySettings),
    Text(L"DisplayDevice", &CSettings::m_strDisplayDevice),
    Text(L"VideoRenderer", &CSettings::m_strVideoRenderer),
    Number(L"ToolBarPos", &CSettings::m_nToolBarPos),
    Number(L"PlaybackDelay", &CSettings::m_nPlaybackDelay),
    Number(L"JumpingRange", &CSettings::m_nJumpingRange),
    Number(L"AlwaysOnTop", &CSettings::m_bAlwaysOnTop),
    Number(L"AspectRatio", &CSettings::m_bAspectRatio),
    Number(L"TitleBar", &CSettings::m_bTitleBar),
    Number(L"MenuBar", &CSettings::m_bMenuBar),
    Number(L"ToolBar", &CSettings::m_bToolBar),
    Number(L"PositionBar", &CSettings::m_bPositionBar),
    Number(L"StatusBar", &CSettings::m_bStatusBar),
    Number(L"CompactView", &CSettings::m_bCompactView),
    Level(L"Volume", &CSettings::m_nVolume),
    Level(L"Balance", &CSettings::m_nBalance),
    Number(L"PlaylistShuffle", &CSettings::m_bPlaylistShuffle),
    PlaylistWindow(L"PlaylistWindowX", PlaylistX),
    PlaylistWindow(L"PlaylistWindowY", PlaylistY),
    PlaylistWindow(L"PlaylistWindowWidth", PlaylistWidth),
    PlaylistWindow(L"PlaylistWindowHeight", PlaylistHeight),
    Text(L"PlaylistDirTree", &CSettings::m_strPlaylistDirTree),
};

// Used where a value read as DWORD is shifted back; e.g. a stored 0xFFFFFFFF minus 10000 is
// 4294957295, above INT_MAX, so it becomes INT_MAX.
int ClampToInt(LONGLONG value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The int member plus the LONGLONG offset is computed in 64 bits, so it cannot overflow first:
// volume -10000 is stored as 0, and anything below -10000 is also stored as 0.
DWORD ClampToDWord(LONGLONG value)
{
    return value < 0 ? 0 : value > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

// Only the leading digits count: "1920 " gives 1920, and text without a leading number gives 0.
int LeadingNumber(const wchar_t* text)
{
    // wcstol saturates instead of overflowing; long is 32 bits here.
    return static_cast<int>(wcstol(text, nullptr, 10));
}

// Every extension of the array gets the same flags; ppszExtensions points at one of the arrays
// below, and nCount is its length.
struct CDefaultGroup
{
    int nFlags;
    const wchar_t* const* ppszExtensions;
    size_t nCount;
};

const wchar_t* const kVideoAndAudio[] = {L"ogm", L"mpeg", L"mpg", L"mpe", L"wm"};
const wchar_t* const kVideo[] = {L"avi", L"divx", L"mkv", L"wmv", L"wmd", L"m1v", L"m2v", L"vob", L"dat"};
const wchar_t* const kAudio[] = {L"wav", L"ac3", L"mka", L"mp1",  L"mp2",  L"mp3", L"mpa", L"wma",
                                 L"snd", L"au",  L"aif", L"aifc", L"aiff", L"mid", L"rmi", L"midi"};
const wchar_t* const kPlaylists[] = {L"m3u", L"ram", L"pls"};

} // namespace

// Only the persistent store loads here, and its defaults come first: an option or a file-type key
// missing from the registry keeps the value set here. A working copy starts with an empty
// file-type list until CopyTo fills it.
CSettings::CSettings(int bPersistent)
    : m_bSingleInstanceMode(1),
      m_bStartFullscreen(0),
      m_bStartMediaAutomatically(1),
      m_bJumpToLastPosition(0),
      m_bDeactivatePowerManagement(1),
      m_bKeepWindowSize(1),
      m_bKeepWindowPos(1),
      m_bCenterWindow(0),
      m_nWindowWidth(-1),
      m_nWindowHeight(-1),
      m_nWindowPosX(-1),
      m_nWindowPosY(-1),
      m_bEnableSubtitlesByDefault(0),
      m_nProcessPriority(1),
      m_strScreenshotFileType(L"jpg"),
      m_strDisplaySettings(L"Current"),
      m_strDisplayDevice(L"Current"),
      m_strVideoRenderer(L"Current"),
      m_nToolBarPos(0),
      m_nPlaybackDelay(5),
      m_nJumpingRange(10),
      m_bAlwaysOnTop(0),
      m_bAspectRatio(1),
      m_bTitleBar(1),
      m_bMenuBar(1),
      m_bToolBar(1),
      m_bPositionBar(1),
      m_bStatusBar(1),
      m_bCompactView(0),
      m_nVolume(0),
      m_nBalance(0),
      m_bPlaylistShuffle(0),
      m_rcPlaylistWindow{0, 0, 0, 0},
      m_nLanguageType(-1),
      m_bPersistent(bPersistent),
      m_nFullscreenWidth(0),
      m_nFullscreenHeight(0),
      m_hMainWnd(nullptr),
      m_pFileAssocs(nullptr),
      m_bGeneralChanged(0),
      m_bDvdChanged(0),
      m_bPlaybackChanged(0),
      m_bLanguageChanged(0),
      m_bFileAssocsChanged(0),
      m_bVideoChanged(0)
{
    if (m_bPersistent)
    {
        ResetFileAssociationsToDefault();
        LoadFromRegistry();
    }
}

// Saving comes before freeing because SaveFileAssociations walks the list; for a working copy
// SaveToRegistry returns at once and only the list is freed.
CSettings::~CSettings()
{
    SaveToRegistry();
    FreeFileAssociations();
}

CString CSettings::GetProductKeyPath()
{
    return CString(L"Software\\Daverin-Software\\Lumetra") + CAllgemein::GetPlatformSuffix();
}

void CSettings::LoadFromRegistry()
{
    if (!m_bPersistent)
        return;

    CRegistryKey settingsKey;
    // If the Settings key cannot be opened, every option keeps its current value and
    // ParseDisplaySettings is not run, so the fullscreen size stays as it was.
    if (settingsKey.Open(HKEY_CURRENT_USER, GetProductKeyPath() + L"\\Settings", KEY_READ | KEY_WRITE))
    {
        // Collected first and turned into the rectangle after the loop; a part missing from the
        // registry counts as 0.
        int playlistWindow[4] = {0, 0, 0, 0};
        for (const CStoredValue& value : kStoredValues)
        {
            DWORD number = 0;
            CString text;
            switch (value.kind)
            {
            case ValueKind::Number:
                if (settingsKey.QueryDWord(value.pszName, number))
                    this->*value.pNumber = static_cast<int>(number);
                break;
            case ValueKind::Level:
                if (settingsKey.QueryDWord(value.pszName, number))
                    this->*value.pNumber = ClampToInt(static_cast<LONGLONG>(number) - kLevelOffset);
                break;
            case ValueKind::Text:
            case ValueKind::ScreenshotFolder:
                if (settingsKey.QueryString(value.pszName, text, kMaxRegistryText))
                    this->*value.pText = text;
                // Checked even when no value was read, so a folder that does not exist, or the
                // empty default, is replaced by a fallback.
                if (value.kind == ValueKind::ScreenshotFolder)
                    ValidateScreenshotDirectory();
                break;
            case ValueKind::ScreenshotType:
                // Any other stored text is ignored and the current type, "jpg" by default, stays.
                if (settingsKey.QueryString(value.pszName, text, kMaxRegistryText) &&
                    (text == L"jpg" || text == L"bmp"))
                    this->*value.pText = text;
                break;
            case ValueKind::PlaylistWindow:
                if (settingsKey.QueryDWord(value.pszName, number))
                    playlistWindow[value.nPlaylistPart] = static_cast<int>(number);
                break;
            }
        }
        m_rcPlaylistWindow.left = playlistWindow[PlaylistX];
        m_rcPlaylistWindow.top = playlistWindow[PlaylistY];
        // Width and height become right and bottom, added in 64 bits and clamped: x 100 with width
        // 300 gives right 400.
        m_rcPlaylistWindow.right =
            ClampToInt(static_cast<LONGLONG>(playlistWindow[PlaylistX]) + playlistWindow[PlaylistWidth]);
        m_rcPlaylistWindow.bottom =
            ClampToInt(static_cast<LONGLONG>(playlistWindow[PlaylistY]) + playlistWindow[PlaylistHeight]);
        ParseDisplaySettings();
    }

    // Held until this function returns, covering both the recovery and the read below.
    const CRegistryKeyLock fileTypesLock(FileTypesLockName(), kFileTypesLockTimeoutMs);
    CRegistryKey productKey;
    // Run before the FileAssociations key is opened, so that the read below sees the result.
    if (productKey.Open(HKEY_CURRENT_USER, GetProductKeyPath(), KEY_ALL_ACCESS))
        RecoverReplacedRegistryKey(productKey, L"FileAssociations");

    CRegistryKey fileTypesKey;
    // No product key, or no FileAssociations key under it, leaves the current list, the
    // constructor's defaults on a first start, and applies that list.
    if (productKey.IsOpen() && fileTypesKey.Open(productKey, L"FileAssociations"))
        ReadFileAssociations(productKey, fileTypesKey);
    else
    {
        // First start: nothing saved yet.
        ApplyFileAssociations();
    }
}

// Another start's exit may replace the key while this one reads it (when
// the lock was not had in time); a list cut short would be written back at
// this start's own exit with types missing, so the key is read again, a few
// times at most.
void CSettings::ReadFileAssociations(HKEY productKey, CRegistryKey& fileTypesKey)
{
    // Pauses 40, 60, 80 and 100 ms before attempts 2 to 5, so at most 280 ms are spent waiting.
    const int kAttempts = 5;
    const DWORD kPauseMs = 20;
    bool whole = false;
    for (int attempt = 1; attempt <= kAttempts && !whole; ++attempt)
    {
        if (attempt > 1)
        {
            // Between the two renames of a replacement the key is missing:
            // the last list read stays until it opens again.
            ::Sleep(kPauseMs * attempt);
            fileTypesKey.Close();
            // The key may be missing at this moment; the attempt is skipped and the list of the
            // last read stays.
            if (!fileTypesKey.Open(productKey, L"FileAssociations"))
                continue;
        }
        // Each attempt starts from an empty list, so entries of a read cut short do not pile up.
        FreeFileAssociations();
        // EnumerateFileAssociations reports whether the whole key was read. A later spelling of an
        // extension already listed is dropped with its flags, unlike AddFileAssociation, which
        // would merge them.
        whole = EnumerateFileAssociations(fileTypesKey, [this](const CString& extension, int flags) {
            if (!FindFileAssociation(extension))
                AddFileAssociation(extension, flags);
        });
    }
}

void CSettings::SaveToRegistry()
{
    if (!m_bPersistent)
        return;

    CRegistryKey settingsKey;
    if (settingsKey.Create(HKEY_CURRENT_USER, GetProductKeyPath() + L"\\Settings"))
    {
        const RECT& rc = m_rcPlaylistWindow;
        // Turns the rectangle back into x, y, width and height, with the differences taken in 64
        // bits: left 100 and right 400 give width 300.
        const LONGLONG playlistWindow[4] = {rc.left, rc.top, static_cast<LONGLONG>(rc.right) - rc.left,
                                            static_cast<LONGLONG>(rc.bottom) - rc.top};
        for (const CStoredValue& value : kStoredValues)
        {
            switch (value.kind)
            {
            case ValueKind::Number:
                // A negative int is stored as its two's-complement DWORD, which LoadFromRegistry
                // turns back into the same int.
                settingsKey.SetDWord(value.pszName, static_cast<DWORD>(this->*value.pNumber));
                break;
            case ValueKind::Level:
                settingsKey.SetDWord(value.pszName, ClampToDWord(this->*value.pNumber + kLevelOffset));
                break;
            case ValueKind::Text:
            case ValueKind::ScreenshotFolder:
            case ValueKind::ScreenshotType:
                // The screenshot type is written as it is; only loading restricts it to "jpg" or
                // "bmp".
                settingsKey.SetString(value.pszName, this->*value.pText);
                break;
            case ValueKind::PlaylistWindow:
                settingsKey.SetDWord(value.pszName, static_cast<DWORD>(playlistWindow[value.nPlaylistPart]));
                break;
            }
        }

        // Without a chosen language, whatever was stored before stays.
        if (m_nLanguageType == 0)
        {
            settingsKey.SetString(L"LanguageResource", m_strLanguageResource);
            settingsKey.SetDWord(L"LanguageType", 0);
        }
        else if (m_nLanguageType == 1)
        {
            settingsKey.SetString(L"LanguageFile", m_strLanguageFile);
            settingsKey.SetDWord(L"LanguageType", 1);
        }
    }

    CRegistryKey productKey;
    if (productKey.Create(HKEY_CURRENT_USER, GetProductKeyPath(), KEY_ALL_ACCESS))
        SaveFileAssociations(productKey);
}

// The list is written aside and swapped in, so that a failure keeps the old
// list instead of leaving none.
void CSettings::SaveFileAssociations(HKEY productKey) const
{
    // The same lock LoadFromRegistry takes, so one instance's read and another's replacement take
    // turns.
    const CRegistryKeyLock fileTypesLock(FileTypesLockName(), kFileTypesLockTimeoutMs);
    ReplaceRegistryKey(productKey, L"FileAssociations", [this](HKEY key) {
        for (const CFileAssocs* entry = m_pFileAssocs; entry; entry = entry->m_pNext)
        {
            const DWORD flags = static_cast<DWORD>(entry->m_nFlags);
            // One REG_DWORD per entry: the value name is the extension and the data its flags. The
            // first failing write ends the fill with false.
            if (::RegSetValueExW(key, entry->m_strExtension, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                                 sizeof(flags)) != ERROR_SUCCESS)
                return false;
        }
        return true;
    });
}

void CSettings::CopyTo(CSettings* pDestination) const
{
    // Copying into itself would free the list before walking it, so it is refused, as is a null
    // destination.
    if (!pDestination || pDestination == this)
        return;
    // The destination's own list is freed first, so it is replaced rather than added to.
    pDestination->FreeFileAssociations();
    CopyMembers(pDestination, this);
    // Each copy is put in front of the destination list, which reverses the order: a, b, c becomes
    // c, b, a.
    for (const CFileAssocs* entry = m_pFileAssocs; entry; entry = entry->m_pNext)
        pDestination->m_pFileAssocs =
            new CFileAssocs(entry->m_strExtension, entry->m_nFlags, pDestination->m_pFileAssocs);
}

// Neither the shuffle flag nor the persistent flag travels, nor the file
// types (CopyTo copies those itself).
void CSettings::CopyMembers(CSettings* pDestination, const CSettings* pSource)
{
    for (const CStoredValue& value : kStoredValues)
    {
        // PlaylistWindow entries have both pointers null and are skipped here; the rectangle is
        // copied whole below.
        if (value.pNumber && value.pNumber != &CSettings::m_bPlaylistShuffle)
            pDestination->*value.pNumber = pSource->*value.pNumber;
        if (value.pText)
            pDestination->*value.pText = pSource->*value.pText;
    }
    pDestination->m_rcPlaylistWindow = pSource->m_rcPlaylistWindow;
    pDestination->m_strLanguageFile = pSource->m_strLanguageFile;
    pDestination->m_strLanguageResource = pSource->m_strLanguageResource;
    pDestination->m_nLanguageType = pSource->m_nLanguageType;
    pDestination->m_nFullscreenWidth = pSource->m_nFullscreenWidth;
    pDestination->m_nFullscreenHeight = pSource->m_nFullscreenHeight;
    pDestination->m_hMainWnd = pSource->m_hMainWnd;
    pDestination->m_bGeneralChanged = pSource->m_bGeneralChanged;
    pDestination->m_bDvdChanged = pSource->m_bDvdChanged;
    pDestination->m_bPlaybackChanged = pSource->m_bPlaybackChanged;
    pDestination->m_bLanguageChanged = pSource->m_bLanguageChanged;
    pDestination->m_bFileAssocsChanged = pSource->m_bFileAssocsChanged;
    pDestination->m_bVideoChanged = pSource->m_bVideoChanged;
}

void CSettings::ParseDisplaySettings()
{
    // Expects "width x height": "1920 x 1080" gives width 1920 from Left(4) and height 1080 from
    // Mid(7). Text without " x " falls back to "Current" with both sizes 0.
    const int separator = m_strDisplaySettings.Find(L" x ");
    if (separator < 0)
    {
        m_nFullscreenWidth = 0;
        m_nFullscreenHeight = 0;
        m_strDisplaySettings = L"Current";
        return;
    }
    m_nFullscreenWidth = LeadingNumber(m_strDisplaySettings.Left(separator));
    m_nFullscreenHeight = LeadingNumber(m_strDisplaySettings.Mid(separator + 3));
}

void CSettings::ValidateScreenshotDirectory()
{
    // Falls back first to the program's own folder and then to the temporary folder. GetTempPathW
    // returns more than MAX_PATH when its buffer is too small, and then the empty string is used.
    if (CAllgemein::DirectoryExists(m_strScreenshotDirectory))
        return;
    m_strScreenshotDirectory = CAllgemein::GetFolder(CAllgemein::GetModulePath());
    if (CAllgemein::DirectoryExists(m_strScreenshotDirectory))
        return;
    wchar_t tempPath[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, tempPath);
    m_strScreenshotDirectory = CAllgemein::AddTrailingBackslash(length <= MAX_PATH ? tempPath : L"");
}

void CSettings::ClearChangedFlags()
{
    m_bGeneralChanged = 0;
    m_bDvdChanged = 0;
    m_bPlaybackChanged = 0;
    m_bLanguageChanged = 0;
    m_bFileAssocsChanged = 0;
    m_bVideoChanged = 0;
}

// The registry keeps one value and one class key for "MP3" and "mp3", so two
// spellings of one extension are one entry: the first spelling stays.
CFileAssocs* CSettings::FindFileAssociation(const CString& extension) const
{
    for (CFileAssocs* entry = m_pFileAssocs; entry; entry = entry->m_pNext)
    {
        if (entry->m_strExtension.CompareNoCase(extension) == 0)
            return entry;
    }
    return nullptr;
}

bool CSettings::AddFileAssociation(const CString& extension, int flags)
{
    if (!CFileAssocs::IsValidExtension(extension))
        return false;
    // Extensions differing only in letter case merge: "mpeg" added with FILEASSOC_VIDEO and then
    // with FILEASSOC_AUDIO ends as one entry with both flags.
    if (CFileAssocs* entry = FindFileAssociation(extension))
    {
        entry->m_nFlags |= flags;
        return true;
    }
    // New entries go to the head of the list, so the list runs newest first.
    m_pFileAssocs = new CFileAssocs(extension, flags, m_pFileAssocs);
    return true;
}

void CSettings::ResetFileAssociationsToDefault()
{
    FreeFileAssociations();
    // Extensions listed in more than one group would merge their flags through AddFileAssociation;
    // no default entry carries FILEASSOC_ASSOCIATED.
    const CDefaultGroup groups[] = {
        {FILEASSOC_VIDEO | FILEASSOC_AUDIO, kVideoAndAudio, std::size(kVideoAndAudio)},
        {FILEASSOC_VIDEO, kVideo, std::size(kVideo)},
        {FILEASSOC_AUDIO, kAudio, std::size(kAudio)},
        {FILEASSOC_PLAYLIST, kPlaylists, std::size(kPlaylists)},
    };
    for (const CDefaultGroup& group : groups)
    {
        for (size_t i = 0; i < group.nCount; ++i)
            AddFileAssociation(group.ppszExtensions[i], group.nFlags);
    }
    // Only the per-user path takes the player's own lists over by default.
    const int ownListFlags =
        CAllgemein::HasAssociationRegistration() ? FILEASSOC_PLAYLIST : FILEASSOC_PLAYLIST | FILEASSOC_ASSOCIATED;
    AddFileAssociation(L"lmp", ownListFlags);
}

void CSettings::ApplyFileAssociations()
{
    // The per-user steps below are not run on this path; it returns after the elevated instance
    // has ended.
    if (CAllgemein::HasAssociationRegistration())
    {
        // The elevated instance reads the saved list and registers it.
        CAllgemein::RunElevatedAndWait(L"/adminCreateFileAssoc");
        return;
    }
    ApplyUserFileAssociations();
}

void CSettings::ApplyUserFileAssociations()
{
    bool anyAssociated = false;
    // Once a single associated entry is found, the rest of the scan no longer tests flags.
    for (const CFileAssocs* entry = m_pFileAssocs; entry; entry = entry->m_pNext)
        anyAssociated = anyAssociated || (entry->m_nFlags & FILEASSOC_ASSOCIATED) != 0;
    // The extensions are pointed at the per-user ProgID, so it has to exist,
    // also where the application registration skips it.
    if (anyAssociated)
        CAllgemein::RegisterUserProgId();

    // Every listed extension is either associated or unassociated for the user, so clearing
    // FILEASSOC_ASSOCIATED on an entry removes its per-user association on the next apply.
    for (const CFileAssocs* entry = m_pFileAssocs; entry; entry = entry->m_pNext)
    {
        if (entry->m_nFlags & FILEASSOC_ASSOCIATED)
            CAllgemein::AssociateExtensionForUser(entry->m_strExtension);
        else
            CAllgemein::UnassociateExtensionForUser(entry->m_strExtension);
    }
    // One notification after all changes rather than one per extension.
    CAllgemein::NotifyAssociationsChanged();
}

void CSettings::FreeFileAssociations()
{
    while (m_pFileAssocs)
    {
        CFileAssocs* next = m_pFileAssocs->m_pNext;
        delete m_pFileAssocs;
        m_pFileAssocs = next;
    }
}

// An entry counts when it has any flag of the mask, so with mask FILEASSOC_VIDEO the "mpeg" entry
// (video and audio) changes too.
void CSettings::SetCategoryAssociated(int categoryMask, bool associate)
{
    for (CFileAssocs* entry = m_pFileAssocs; entry; entry = entry->m_pNext)
    {
        if ((entry->m_nFlags & categoryMask) == 0)
            continue;
        if (associate)
            entry->m_nFlags |= FILEASSOC_ASSOCIATED;
        else
            entry->m_nFlags &= ~FILEASSOC_ASSOCIATED;
    }
}

bool CSettings::RemoveFileAssociationFromCategory(CFileAssocs* pEntry, int categoryMask)
{
    if (!pEntry || !m_pFileAssocs)
        return false;
    // Example: "mpeg" with video, audio and associated flags loses FILEASSOC_VIDEO and keeps
    // audio, so false is returned. Taking FILEASSOC_AUDIO as well leaves only
    // FILEASSOC_ASSOCIATED, and the entry is deleted.
    pEntry->m_nFlags &= ~categoryMask;
    if ((pEntry->m_nFlags & ~FILEASSOC_ASSOCIATED) != 0)
        return false;
    if (pEntry == m_pFileAssocs)
        m_pFileAssocs = pEntry->m_pNext;
    delete pEntry;
    return true;
}
