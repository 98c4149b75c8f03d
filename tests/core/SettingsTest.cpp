/*
 * Exercises how CSettings persists itself in a scratch registry. CSettings(1) loads the product's
 * Settings and FileAssociations keys when built and writes them back when destroyed while
 * m_bPersistent is set. CSettings(0) is a working copy that does neither. Tests clear
 * m_bPersistent before destruction whenever the write-back would spoil later reads. Beyond
 * defaults and round trips, the tests cover malformed stored values, display-setting parsing, and
 * the file type list kept as linked CFileAssocs. That list is saved by swapping a whole key in
 * through ReplaceRegistryKey, with ".new" and ".old" keys on the way, including concurrent saves
 * and recovery after an interrupted one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Allgemein.h"
#include "core/RegistryKey.h"
#include "core/Settings.h"
#include "tests/core/FileTypeList.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

using namespace testreg;

namespace
{

class SettingsStore : public testing::Test
{
protected:
    const std::wstring m_product = CSettings::GetProductKeyPath().Str();
    // Members initialise in declaration order, so m_product must stay declared before the two
    // paths built from it.
    const std::wstring m_settings = m_product + L"\\Settings";
    const std::wstring m_fileTypes = m_product + L"\\FileAssociations";
    CScratchRegistry m_registry;
};

TEST_F(SettingsStore, FirstStartKeepsDefaultsAndRegistersTheDefaultFileTypes)
{
    {
        // Nothing is stored yet, so every value is a default.
        CSettings settings(1);
        EXPECT_EQ(1, settings.m_bSingleInstanceMode);
        EXPECT_EQ(-1, settings.m_nWindowWidth);
        EXPECT_EQ(CString(L"jpg"), settings.m_strScreenshotFileType);
        EXPECT_EQ(CString(L"Current"), settings.m_strDisplaySettings);
        // Loaded volume 0 is stored as 10000, since stored levels are the loaded value plus 10000.
        EXPECT_EQ(0, settings.m_nVolume);
        EXPECT_EQ(-1, settings.m_nLanguageType);
        // Validated only when "Settings" was opened.
        EXPECT_TRUE(settings.m_strScreenshotDirectory.IsEmpty());
        EXPECT_EQ(34u, Extensions(settings).size());

        // Applied at once on the per-user path, "lmp" being the only associated type.
        EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, L"Software\\Classes\\.lmp", nullptr));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.mp3"));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_fileTypes));
    }
    // Written back at exit.
    EXPECT_EQ(34u, ValueNames(HKEY_CURRENT_USER, m_fileTypes).size());
    // All 34 default types are saved, "lmp" with flags 9.
    EXPECT_EQ(9u, ReadDWord(HKEY_CURRENT_USER, m_fileTypes, L"lmp"));
    EXPECT_EQ(10000u, ReadDWord(HKEY_CURRENT_USER, m_settings, L"Volume"));
    EXPECT_EQ(L"jpg", ReadString(HKEY_CURRENT_USER, m_settings, L"ScreenshotFileType"));
    // LanguageType -1 means no language was chosen, so no value is written.
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, m_settings, L"LanguageType"));
}

TEST_F(SettingsStore, WorkingCopyNeitherLoadsNorSaves)
{
    // A stored value that a loading CSettings would pick up, but the working copy ignores.
    WriteDWord(HKEY_CURRENT_USER, m_settings, L"StartFullscreen", 1);
    {
        CSettings copy(0);
        EXPECT_EQ(0, copy.m_bStartFullscreen);
        EXPECT_EQ(nullptr, copy.m_pFileAssocs);
        copy.m_nJumpingRange = 99;
        // SaveToRegistry writes nothing for a working copy, so JumpingRange never appears.
        copy.SaveToRegistry();
    }
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, m_settings, L"JumpingRange"));
}

// No range check at load, but no overflow either.
TEST_F(SettingsStore, LevelsLoadWithoutRangeCheckAndConvertTotally)
{
    struct CLevelCase
    {
        DWORD stored;
        int loaded;
    };
    // Loaded value = stored minus 10000, for example 25000 gives 15000. 0xFFFFFFFF is too large
    // for int after the subtraction and is clamped to INT_MAX instead of wrapping.
    const CLevelCase cases[] = {
        {0, -10000}, {10000, 0}, {25000, 15000}, {5000, -5000}, {0xFFFFFFFF, INT_MAX},
    };
    for (const CLevelCase& c : cases)
    {
        WriteDWord(HKEY_CURRENT_USER, m_settings, L"Volume", c.stored);
        WriteDWord(HKEY_CURRENT_USER, m_settings, L"Balance", c.stored);
        CSettings settings(1);
        EXPECT_EQ(c.loaded, settings.m_nVolume) << c.stored;
        EXPECT_EQ(c.loaded, settings.m_nBalance) << c.stored;
        // Stops the destructor from writing the loaded level back before the next round writes its
        // own.
        settings.m_bPersistent = 0;
    }

    CSettings settings(1);
    // Saving clamps too. INT_MIN plus 10000 would fall below zero and is stored as 0, while
    // INT_MAX plus 10000 = 2147493647 still fits a DWORD and is stored as is.
    settings.m_nVolume = INT_MIN;
    settings.m_nBalance = INT_MAX;
    settings.SaveToRegistry();
    EXPECT_EQ(0u, ReadDWord(HKEY_CURRENT_USER, m_settings, L"Volume"));
    EXPECT_EQ(static_cast<DWORD>(INT_MAX) + 10000u, ReadDWord(HKEY_CURRENT_USER, m_settings, L"Balance"));
}

TEST_F(SettingsStore, MalformedValuesAreIgnored)
{
    // Text limit worked out: 259 characters plus the NUL fit, but 260 plus the NUL do not.
    const std::wstring longText(260, L'x'); // 261 characters with the NUL
    const std::wstring fittingText(259, L'y');
    const wchar_t unterminated[] = {L'A', L'B'};
    const BYTE oddSize[] = {'a', 0, 0};

    // Each value below is wrong in type, length or termination, so its default stays: text for a
    // number, a number for text, over-long text, a REG_SZ without NUL, an odd byte count, a
    // two-byte DWORD, and a number stored as REG_BINARY.
    WriteString(HKEY_CURRENT_USER, m_settings, L"SingleInstanceMode", L"0"); // text for a number
    WriteDWord(HKEY_CURRENT_USER, m_settings, L"DisplayDevice", 5);          // number for a text
    WriteString(HKEY_CURRENT_USER, m_settings, L"VideoRenderer", longText);
    WriteString(HKEY_CURRENT_USER, m_settings, L"PlaylistDirTree", fittingText);
    WriteRaw(HKEY_CURRENT_USER, m_settings, L"DisplaySettings", REG_SZ, unterminated, sizeof(unterminated));
    WriteRaw(HKEY_CURRENT_USER, m_settings, L"ScreenshotFileType", REG_SZ, oddSize, sizeof(oddSize));
    const DWORD shortNumber = 7;
    WriteRaw(HKEY_CURRENT_USER, m_settings, L"JumpingRange", REG_DWORD, &shortNumber, 2);
    WriteRaw(HKEY_CURRENT_USER, m_settings, L"StatusBar", REG_BINARY, &shortNumber, 4);

    CSettings settings(1);
    settings.m_bPersistent = 0;
    EXPECT_EQ(1, settings.m_bSingleInstanceMode);
    EXPECT_EQ(CString(L"Current"), settings.m_strDisplayDevice);
    EXPECT_EQ(CString(L"Current"), settings.m_strVideoRenderer);
    EXPECT_EQ(CString(fittingText.c_str()), settings.m_strPlaylistDirTree);
    EXPECT_EQ(CString(L"Current"), settings.m_strDisplaySettings);
    EXPECT_EQ(CString(L"jpg"), settings.m_strScreenshotFileType);
    // 10 and 1 are the defaults kept when the short DWORD and the binary value are rejected.
    EXPECT_EQ(10, settings.m_nJumpingRange);
    EXPECT_EQ(1, settings.m_bStatusBar);
}

TEST_F(SettingsStore, ScreenshotFileTypeMustMatchExactly)
{
    // Only an exact, case-sensitive match of an accepted type is kept. "bmp" is accepted, while
    // "JPG", "png" and a trailing space fall back to "jpg".
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"JPG", L"jpg"},
        {L"png", L"jpg"},
        {L"bmp", L"bmp"},
        {L"jpg ", L"jpg"},
    };
    for (const auto& c : cases)
    {
        WriteString(HKEY_CURRENT_USER, m_settings, L"ScreenshotFileType", c.first);
        CSettings settings(1);
        settings.m_bPersistent = 0;
        EXPECT_EQ(CString(c.second), settings.m_strScreenshotFileType);
    }
}

TEST_F(SettingsStore, DisplaySettingsAreParsed)
{
    struct CDisplayCase
    {
        const wchar_t* pszText;
        int width;
        int height;
        const wchar_t* pszKept;
    };
    // "W x H" needs the spaces. "800x600" is rejected: it is reset to "Current" with 0 by 0. An
    // over-long width is clamped to INT_MAX, yet the text itself is kept.
    const CDisplayCase cases[] = {
        {L"800 x 600", 800, 600, L"800 x 600"},
        {L"800x600", 0, 0, L"Current"},
        {L"Current", 0, 0, L"Current"},
        {L"99999999999 x 7", INT_MAX, 7, L"99999999999 x 7"},
    };
    for (const CDisplayCase& c : cases)
    {
        CSettings settings(0);
        settings.m_strDisplaySettings = c.pszText;
        settings.ParseDisplaySettings();
        EXPECT_EQ(c.width, settings.m_nFullscreenWidth) << CString(c.pszText).ToUtf8();
        EXPECT_EQ(c.height, settings.m_nFullscreenHeight);
        EXPECT_EQ(CString(c.pszKept), settings.m_strDisplaySettings);
    }
}

TEST_F(SettingsStore, PlaylistWindowIsBuiltFromWhatIsStored)
{
    WriteDWord(HKEY_CURRENT_USER, m_settings, L"PlaylistWindowWidth", 300);
    WriteDWord(HKEY_CURRENT_USER, m_settings, L"PlaylistWindowY", 20);
    WriteDWord(HKEY_CURRENT_USER, m_settings, L"PlaylistWindowHeight", 200);

    CSettings settings(1);
    settings.m_bPersistent = 0;
    // The X value is missing and defaults to 0. The rectangle is rebuilt from position and size:
    // right = 0 + 300 = 300, bottom = 20 + 200 = 220.
    EXPECT_EQ(0, settings.m_rcPlaylistWindow.left);
    EXPECT_EQ(20, settings.m_rcPlaylistWindow.top);
    EXPECT_EQ(300, settings.m_rcPlaylistWindow.right);
    EXPECT_EQ(220, settings.m_rcPlaylistWindow.bottom);
}

TEST_F(SettingsStore, ScreenshotFolderFallsBackToTheProgramFolder)
{
    WriteString(HKEY_CURRENT_USER, m_settings, L"ScreenshotDirectory", L"C:\\no\\such\\folder\\");
    CSettings settings(1);
    settings.m_bPersistent = 0;
    // A stored folder that does not exist is replaced by the program's own folder.
    EXPECT_EQ(CAllgemein::GetFolder(CAllgemein::GetModulePath()), settings.m_strScreenshotDirectory);
}

TEST_F(SettingsStore, SavedSettingsLoadAgain)
{
    {
        CSettings settings(1);
        settings.m_bStartFullscreen = 1;
        settings.m_nWindowPosX = -1200;
        settings.m_nVolume = -2500;
        settings.m_nBalance = 3000;
        settings.m_strDisplaySettings = L"1024 x 768";
        settings.m_strScreenshotFileType = L"bmp";
        settings.m_strPlaylistDirTree = L"C:\\Music";
        // The rectangle comes back with the same right and bottom edges (310, 420) after passing
        // through the stored position and size.
        settings.m_rcPlaylistWindow = {10, 20, 310, 420};
        settings.m_nLanguageType = 1;
        settings.m_strLanguageFile = L"mine.lng";
    }
    CSettings settings(1);
    settings.m_bPersistent = 0;
    EXPECT_EQ(1, settings.m_bStartFullscreen);
    EXPECT_EQ(-1200, settings.m_nWindowPosX);
    EXPECT_EQ(-2500, settings.m_nVolume);
    EXPECT_EQ(3000, settings.m_nBalance);
    EXPECT_EQ(1024, settings.m_nFullscreenWidth);
    EXPECT_EQ(768, settings.m_nFullscreenHeight);
    EXPECT_EQ(CString(L"bmp"), settings.m_strScreenshotFileType);
    EXPECT_EQ(CString(L"C:\\Music"), settings.m_strPlaylistDirTree);
    EXPECT_EQ(310, settings.m_rcPlaylistWindow.right);
    EXPECT_EQ(420, settings.m_rcPlaylistWindow.bottom);
    // Language values are read straight from the registry because they are checked as stored, not
    // as loaded.
    EXPECT_EQ(L"mine.lng", ReadString(HKEY_CURRENT_USER, m_settings, L"LanguageFile"));
    EXPECT_EQ(1u, ReadDWord(HKEY_CURRENT_USER, m_settings, L"LanguageType"));
}

TEST_F(SettingsStore, NoChosenLanguageLeavesStoredLanguageAlone)
{
    WriteString(HKEY_CURRENT_USER, m_settings, L"LanguageResource", L"IDR_LNG_GERMAN");
    WriteString(HKEY_CURRENT_USER, m_settings, L"LanguageFile", L"old.lng");
    WriteDWord(HKEY_CURRENT_USER, m_settings, L"LanguageType", 0);
    {
        CSettings settings(1);
        // Even with LanguageType 0 stored, the loaded type is -1, and saving with -1 leaves all
        // three stored language values untouched.
        EXPECT_EQ(-1, settings.m_nLanguageType);
    }
    EXPECT_EQ(L"IDR_LNG_GERMAN", ReadString(HKEY_CURRENT_USER, m_settings, L"LanguageResource"));
    EXPECT_EQ(L"old.lng", ReadString(HKEY_CURRENT_USER, m_settings, L"LanguageFile"));
    EXPECT_EQ(0u, ReadDWord(HKEY_CURRENT_USER, m_settings, L"LanguageType"));
}

TEST_F(SettingsStore, UninstalledStoreWritesNothing)
{
    {
        CSettings settings(1);
        // Cleared before the destructor, so the product key is never even created.
        settings.m_bPersistent = 0;
    }
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_product));
}

TEST_F(SettingsStore, StoredFileTypesReplaceTheDefaults)
{
    const BYTE textFlags[] = {'\x05', 0, 0, 0};
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"mkv", 3);
    // Only the low byte of a stored number is taken: 0x105 gives 5. Likewise, a one-byte
    // REG_BINARY value is taken whatever its type, while a zero-length value carries no flags and
    // is skipped.
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"flac", 0x105);                 // the low byte counts
    WriteRaw(HKEY_CURRENT_USER, m_fileTypes, L"ogg", REG_BINARY, textFlags, 1); // whatever the type
    WriteRaw(HKEY_CURRENT_USER, m_fileTypes, L"empty", REG_BINARY, nullptr, 0); // no flags to take
    // Names that would leave "Software\Classes\.<extension>" are not taken.
    for (const wchar_t* bad : {L"x\\shell\\open\\command", L"mp3\t", L""})
        WriteDWord(HKEY_CURRENT_USER, m_fileTypes, bad, 1);

    CSettings settings(1);
    settings.m_bPersistent = 0;
    // Each value is pushed at the head, in the registry's enumeration order.
    std::vector<std::wstring> loaded = Extensions(settings);
    std::vector<std::wstring> enumerated = ValueNames(HKEY_CURRENT_USER, m_fileTypes);
    enumerated.erase(
        std::remove_if(enumerated.begin(), enumerated.end(),
                       [](const std::wstring& name) { return name != L"mkv" && name != L"flac" && name != L"ogg"; }),
        enumerated.end());
    // The loaded list is the enumeration order reversed. The three rejected names and "empty" are
    // filtered from the enumeration first.
    EXPECT_EQ(enumerated, std::vector<std::wstring>(loaded.rbegin(), loaded.rend()));
    EXPECT_EQ(3u, loaded.size());
    const std::map<std::wstring, int> flags = Flags(settings);
    EXPECT_EQ(3, flags.at(L"mkv"));
    EXPECT_EQ(5, flags.at(L"flac"));
    EXPECT_EQ(5, flags.at(L"ogg"));
    // An existing FileAssociations key means this is not a first start, so "lmp" is not
    // associated.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.lmp")); // not a first start
}

// Another start's exit replaces the key by renaming and deleting: a handle
// opened before answers an error at every index from then on, and the walk
// must end on it rather than try the next index for ever.
TEST_F(SettingsStore, FileTypeWalkEndsWhenTheKeyIsReplacedUnderIt)
{
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"mkv", 3);
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"flac", 5);
    CRegistryKey product;
    ASSERT_TRUE(product.Open(HKEY_CURRENT_USER, m_product.c_str(), KEY_ALL_ACCESS));
    // The stale handle is opened before the replacement; the product handle is what
    // ReplaceRegistryKey works through.
    CRegistryKey stale;
    ASSERT_TRUE(stale.Open(product, L"FileAssociations"));

    int visits = 0;
    // The first visit swaps in a new key holding only "ogg", after which the stale handle fails at
    // every later index.
    const bool whole = EnumerateFileAssociations(stale, [&](const CString&, int) {
        if (++visits == 1)
            ReplaceRegistryKey(product, L"FileAssociations", [](HKEY key) {
                return ::RegSetValueExW(key, L"ogg", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x05"), 1) ==
                       ERROR_SUCCESS;
            });
    });
    // EnumerateFileAssociations returns false when the walk is cut short, and true only when it
    // reaches the end.
    EXPECT_FALSE(whole) << "a walk cut short must say so";
    EXPECT_EQ(1, visits);

    // A fresh read finds the replacement whole.
    CSettings settings(1);
    // A new load opens the key afresh and sees only the replacement.
    settings.m_bPersistent = 0;
    EXPECT_EQ(std::vector<std::wstring>{L"ogg"}, Extensions(settings));
    CRegistryKey fresh;
    ASSERT_TRUE(fresh.Open(product, L"FileAssociations"));
    EXPECT_TRUE(EnumerateFileAssociations(fresh, [](const CString&, int) {}));
}

// A burst of starts loads and saves the file types all at once. Each save must
// swap in a whole list of its own, never another's half-written one, and
// leave no staging or retired key behind.
TEST_F(SettingsStore, StartsSavingAtOnceEachLeaveAWholeList)
{
    // Six threads act as simultaneous starts, each saving 15 times. The list sizes 8, 12, ..., 28
    // differ, so each list can be told apart.
    const int kStarts = 6;
    const int kRounds = 15;
    std::vector<std::set<std::wstring>> lists(kStarts);
    for (int start = 0; start < kStarts; ++start)
        for (int i = 0; i < 8 + 4 * start; ++i)
            lists[start].insert(L"s" + std::to_wstring(start) + L"t" + std::to_wstring(i));

    std::vector<std::thread> starts;
    for (int start = 0; start < kStarts; ++start)
        starts.emplace_back([&, start] {
            for (int round = 0; round < kRounds; ++round)
            {
                CSettings settings(1);
                settings.FreeFileAssociations();
                for (const std::wstring& extension : lists[start])
                    settings.AddFileAssociation(extension.c_str(), 1);
                settings.SaveToRegistry();
                settings.m_bPersistent = 0;
            }
        });
    for (std::thread& start : starts)
        start.join();

    const std::vector<std::wstring> names = ValueNames(HKEY_CURRENT_USER, m_fileTypes);
    const std::set<std::wstring> stored(names.begin(), names.end());
    // The stored names must equal exactly one thread's list, never a mix of two.
    EXPECT_NE(lists.end(), std::find(lists.begin(), lists.end(), stored)) << stored.size() << " types stored";
    // Neither the staging key nor the retired key may be left behind after the saves.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_fileTypes + L".new"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_fileTypes + L".old"));
}

TEST_F(SettingsStore, EmptyFileTypeKeyGivesAnEmptyList)
{
    CreateKey(HKEY_CURRENT_USER, m_fileTypes);
    CSettings settings(1);
    // An existing but empty key loads as an empty list, not as the defaults, and saving keeps it
    // as an empty key.
    EXPECT_EQ(nullptr, settings.m_pFileAssocs);
    settings.SaveToRegistry();
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, m_fileTypes));
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, m_fileTypes).empty());
    settings.m_bPersistent = 0;
}

TEST_F(SettingsStore, SavingReplacesTheStoredFileTypes)
{
    // "gone" is not in the new list, so the save must drop it.
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"gone", 3);
    CSettings settings(1);
    settings.FreeFileAssociations();
    settings.AddFileAssociation(L"mp3", 5);
    settings.AddFileAssociation(L"avi", 2);
    settings.SaveToRegistry();
    settings.m_bPersistent = 0;

    std::vector<std::wstring> names = ValueNames(HKEY_CURRENT_USER, m_fileTypes);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"avi", L"mp3"}), names);
    EXPECT_EQ(5u, ReadDWord(HKEY_CURRENT_USER, m_fileTypes, L"mp3"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_fileTypes + L".new"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_fileTypes + L".old"));
}

// The registry keeps one value for "MP3" and "mp3": they are one entry, so
// neither spelling's flags get lost on save.
TEST_F(SettingsStore, ExtensionsDifferingOnlyInCaseAreOneEntry)
{
    CSettings settings(1);
    settings.FreeFileAssociations();
    // The second Add matches the first entry by case-insensitive lookup. No second node is made,
    // and the first spelling, "MP3", is kept.
    settings.AddFileAssociation(L"MP3", FILEASSOC_AUDIO);
    settings.AddFileAssociation(L"mp3", FILEASSOC_VIDEO | FILEASSOC_ASSOCIATED);
    ASSERT_NE(nullptr, settings.m_pFileAssocs);
    EXPECT_EQ(nullptr, settings.m_pFileAssocs->m_pNext);
    EXPECT_EQ(settings.m_pFileAssocs, settings.FindFileAssociation(L"Mp3"));
    EXPECT_EQ(settings.m_pFileAssocs->m_strExtension, L"MP3");
    settings.SaveToRegistry();
    settings.m_bPersistent = 0;
    // The single saved value carries both calls' flags combined.
    EXPECT_EQ(7u, ReadDWord(HKEY_CURRENT_USER, m_fileTypes, L"mp3"));
}

TEST_F(SettingsStore, CopyingReversesTheFileTypesAndCopyingBackRestoresThem)
{
    CSettings original(0);
    // Each Add pushes at the head, so the original's list reads c, b, a.
    for (const wchar_t* extension : {L"a", L"b", L"c"})
        original.AddFileAssociation(extension, FILEASSOC_AUDIO);
    original.m_bPlaylistShuffle = 1;
    original.m_bVideoChanged = 1;
    original.m_nLanguageType = 0;
    original.m_strLanguageResource = L"IDR_LNG_ENGLISH";
    original.m_hMainWnd = reinterpret_cast<HWND>(0x1234);
    original.m_nFullscreenWidth = 640;
    original.m_rcPlaylistWindow = {1, 2, 3, 4};
    original.m_strDisplayDevice = L"\\\\.\\DISPLAY2";

    CSettings working(0);
    working.AddFileAssociation(L"stale", FILEASSOC_VIDEO);
    // CopyTo replaces the stale entry and copies the list in reverse, to a, b, c, with a head that
    // has no previous node.
    original.CopyTo(&working);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), Extensions(working));
    EXPECT_EQ(nullptr, working.m_pFileAssocs->m_pPrev);
    // Shuffle is not carried over and the copy is never persistent. The other fields here,
    // including the window handle and the rectangle, are copied.
    EXPECT_EQ(0, working.m_bPlaylistShuffle);
    EXPECT_EQ(0, working.m_bPersistent);
    EXPECT_EQ(1, working.m_bVideoChanged);
    EXPECT_EQ(CString(L"IDR_LNG_ENGLISH"), working.m_strLanguageResource);
    EXPECT_EQ(original.m_hMainWnd, working.m_hMainWnd);
    EXPECT_EQ(640, working.m_nFullscreenWidth);
    EXPECT_EQ(4, working.m_rcPlaylistWindow.bottom);
    EXPECT_EQ(CString(L"\\\\.\\DISPLAY2"), working.m_strDisplayDevice);

    CSettings back(0);
    working.CopyTo(&back);
    // A second reversal restores the original order.
    EXPECT_EQ(Extensions(original), Extensions(back));
}

TEST_F(SettingsStore, FailedSaveKeepsTheStoredFileTypes)
{
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"mp3", 5);
    CSettings settings(1);
    // Past every check, so that writing the list fails half-way.
    settings.AddFileAssociation(L"avi", FILEASSOC_VIDEO);
    // An extension of 20000 characters gets past every check but fails to be written, so the save
    // fails half-way.
    settings.m_pFileAssocs = new CFileAssocs(CString(L'x', 20000), FILEASSOC_VIDEO, settings.m_pFileAssocs);
    settings.SaveToRegistry();
    settings.m_bPersistent = 0;
    // The failed save left the stored list as it was.
    EXPECT_EQ(std::vector<std::wstring>{L"mp3"}, ValueNames(HKEY_CURRENT_USER, m_fileTypes));
}

// The stored list is swapped in whole: a failure while writing the new one
// keeps the old one.
TEST_F(SettingsStore, ReplacingAKeyKeepsTheOldOneOnFailure)
{
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes, L"mp3", 5);
    CRegistryKey product;
    ASSERT_TRUE(product.Open(HKEY_CURRENT_USER, m_product.c_str(), KEY_ALL_ACCESS));

    // The writer puts a value into the staging key and then reports failure. The old key stays and
    // the staging key is removed.
    EXPECT_FALSE(ReplaceRegistryKey(product, L"FileAssociations", [](HKEY key) {
        const DWORD flags = 2;
        ::RegSetValueExW(key, L"avi", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof(flags));
        return false;
    }));
    EXPECT_EQ(std::vector<std::wstring>{L"mp3"}, ValueNames(HKEY_CURRENT_USER, m_fileTypes));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_fileTypes + L".new"));

    // The writer succeeds, so its key replaces the old one whole.
    EXPECT_TRUE(ReplaceRegistryKey(product, L"FileAssociations", [](HKEY key) {
        const DWORD flags = 2;
        return ::RegSetValueExW(key, L"avi", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof(flags)) ==
               ERROR_SUCCESS;
    }));
    EXPECT_EQ(std::vector<std::wstring>{L"avi"}, ValueNames(HKEY_CURRENT_USER, m_fileTypes));
}

TEST_F(SettingsStore, ListRetiredByAnInterruptedSaveIsRecovered)
{
    // Leftovers of a save cut off between retiring the old list and renaming in the new one.
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes + L".old", L"mp3", 5);
    WriteDWord(HKEY_CURRENT_USER, m_fileTypes + L".new", L"av", 2); // half-written new list
    CSettings settings(1);
    settings.m_bPersistent = 0;
    // The retired list is restored rather than the half-written one.
    EXPECT_EQ(std::vector<std::wstring>{L"mp3"}, Extensions(settings));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.lmp")); // not taken for a first start
}

} // namespace
