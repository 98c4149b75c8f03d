/*
 * Tests the recent-files list and the stored resume positions against a scratch registry. Helpers
 * build the VideoHistory and Videos key paths and the per-slot value names, and write raw values
 * of any type, even strings without a terminator, to check what the readers accept. Slots reads
 * each slot through GetName and GetPath and checks that a name and its path belong together.
 * MenuItems dumps a filled menu as text. The position tests check the text stored per path and the
 * jump target derived from it.
 */
#include "player/LastPositions.h"
#include "player/RecentFiles.h"

#include "core/Settings.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::wstring HistoryKey()
{
    return (CSettings::GetProductKeyPath() + L"\\VideoHistory").Str();
}

std::wstring VideosKey()
{
    return (CSettings::GetProductKeyPath() + L"\\Videos").Str();
}

// Slot 3 uses the values "3_Name" and "3_FullFilename".
std::wstring NameValue(int slot)
{
    return std::to_wstring(slot) + L"_Name";
}

std::wstring PathValue(int slot)
{
    return std::to_wstring(slot) + L"_FullFilename";
}

// A registry value as raw bytes, for values the player never writes itself.
struct RawValue
{
    // Used only in failure messages.
    const char* label;
    DWORD type;
    std::vector<BYTE> bytes;
};

// The bytes include the terminating NUL: "abc" gives (3 + 1) * 2 = 8 bytes with 2-byte wchar_t.
RawValue Text(const char* label, const std::wstring& text)
{
    const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
    return {label, REG_SZ, std::vector<BYTE>(first, first + (text.size() + 1) * sizeof(wchar_t))};
}

void WriteRawValue(const std::wstring& key, const std::wstring& name, const RawValue& value)
{
    testreg::WriteRaw(HKEY_CURRENT_USER, key, name.c_str(), value.type, value.bytes.data(),
                      static_cast<DWORD>(value.bytes.size()));
}

// The registry adds the terminator a writer left out when a NUL happens to
// follow the data in memory, so the text is given with a character after it.
void WriteUnterminated(const std::wstring& key, const std::wstring& name, const std::wstring& text)
{
    const std::wstring followed = text + L'!';
    // The size covers only the text's own characters, "abc" giving 6 bytes, so neither the '!' nor
    // a terminator is stored.
    testreg::WriteRaw(HKEY_CURRENT_USER, key, name.c_str(), REG_SZ, followed.c_str(),
                      static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

class RecentFilesTest : public ::testing::Test
{
protected:
    // Every path is "Z:\media\" plus the name, which lets Slots check that the two belong
    // together.
    static void Open(const std::wstring& name) { CRecentFiles::Add(name.c_str(), (L"Z:\\media\\" + name).c_str()); }

    // The names of slots 1 to 5, "-" for a missing one, after checking that
    // each present slot keeps the path that belongs to its name.
    static std::wstring Slots()
    {
        std::wstring slots;
        for (int slot = 1; slot <= CRecentFiles::kSlots; ++slot)
        {
            CString name;
            CString path;
            const bool hasName = CRecentFiles::GetName(slot, name);
            const bool hasPath = CRecentFiles::GetPath(slot, path);
            if (hasName && hasPath)
            {
                EXPECT_EQ(path, L"Z:\\media\\" + name) << "slot " << slot;
            }
            // A slot without a name reads as "-", whether or not it has a path.
            slots += (slots.empty() ? L"" : L" ") + std::wstring(hasName ? name.GetString() : L"-");
        }
        return slots;
    }

    // Items of the menu as "text:id", separators as "|".
    static std::wstring MenuItems(HMENU menu)
    {
        std::wstring items;
        for (int position = 0; position < ::GetMenuItemCount(menu); ++position)
        {
            wchar_t text[300] = {};
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 300;
            ::GetMenuItemInfoW(menu, position, TRUE, &info);
            if (!items.empty())
                items += L" ";
            items += (info.fType & MFT_SEPARATOR) ? L"|" : std::wstring(text) + L":" + std::to_wstring(info.wID);
        }
        return items;
    }

    // Lives for the whole test; the tests assume the history and position keys start empty.
    CScratchRegistry m_registry;
};

TEST_F(RecentFilesTest, NewestFirstASixthFileDropsTheOldestAndAReopenedFileMovesUp)
{
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"})
        Open(name);
    EXPECT_EQ(Slots(), L"e d c b a");

    Open(L"f");
    // A sixth file drops a, the oldest.
    EXPECT_EQ(Slots(), L"f e d c b");

    Open(L"d"); // slot 3: slots 1 and 2 move down, 4 and 5 stay
    EXPECT_EQ(Slots(), L"d f e c b");

    Open(L"D"); // letter case makes a different file
    EXPECT_EQ(Slots(), L"D d f e c");
}

TEST_F(RecentFilesTest, TheNewestFileOpenedAgainOnlyGetsItsPathRewritten)
{
    Open(L"a");
    Open(L"b");
    // Add returns false when the name matches slot 1; only that slot's path changes, and slot 2
    // keeps a.
    EXPECT_FALSE(CRecentFiles::Add(L"b", L"Z:\\elsewhere\\b"));
    CString path;
    ASSERT_TRUE(CRecentFiles::GetPath(1, path));
    EXPECT_EQ(path, CString(L"Z:\\elsewhere\\b"));
    CString name;
    ASSERT_TRUE(CRecentFiles::GetName(2, name));
    EXPECT_EQ(name, CString(L"a"));
    EXPECT_FALSE(CRecentFiles::GetName(3, name));
}

TEST_F(RecentFilesTest, AGapMovesDownWithItsSlotAndANameNeverGetsAnotherFilesPath)
{
    for (const wchar_t* name : {L"e", L"d", L"c", L"b", L"a"})
        Open(name);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, HistoryKey().c_str(), NameValue(3).c_str());
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, HistoryKey().c_str(), PathValue(3).c_str());
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, HistoryKey().c_str(), PathValue(2).c_str());

    HMENU menu = ::CreatePopupMenu();
    // Slot 3 has no name, so four items are listed. Each id is 58000 plus the slot, so slot 4 is
    // 58004, and the clear item, 58000, follows the separator. Slot 2 is listed even though its
    // path is gone.
    EXPECT_EQ(CRecentFiles::FillMenu(menu, L"Delete list"), 4);
    EXPECT_EQ(MenuItems(menu), L"a:58001 b:58002 d:58004 e:58005 | Delete list:58000");

    Open(L"n");
    // Every slot moves down one: the gap moves from 3 to 4, e drops out, and b in slot 3 still has
    // no path.
    EXPECT_EQ(Slots(), L"n a b - d");
    CString path;
    EXPECT_FALSE(CRecentFiles::GetPath(3, path)) << "b was shown with the path of " << path.GetString();
    ::DestroyMenu(menu);
}

TEST_F(RecentFilesTest, MenuShowsAmpersandsAndIsEmptiedWhenTheListIsCleared)
{
    Open(L"Tom & Jerry");
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, 1, L"stale");
    // The stale item is removed first, and & is doubled so the menu shows it literally.
    EXPECT_EQ(CRecentFiles::FillMenu(menu, L"Delete list"), 1);
    EXPECT_EQ(MenuItems(menu), L"Tom && Jerry:58001 | Delete list:58000");

    CRecentFiles::Clear();
    // Clear deletes the whole key; a second Clear finds nothing to delete.
    EXPECT_FALSE(testreg::KeyExists(HKEY_CURRENT_USER, HistoryKey()));
    EXPECT_EQ(CRecentFiles::FillMenu(menu, L"Delete list"), 0);
    EXPECT_EQ(::GetMenuItemCount(menu), 0);
    CRecentFiles::Clear(); // nothing to delete: nothing happens
    ::DestroyMenu(menu);
}

TEST_F(RecentFilesTest, ValuesThatCannotBeReadBackCountAsMissing)
{
    const std::wstring tooLong(260, L'x');
    struct Case
    {
        RawValue value;
        bool read;
    };
    // 259 characters read back and 260 do not; odd byte counts and non-string types also read as
    // missing.
    const std::vector<Case> cases = {
        {Text("259 characters", std::wstring(259, L'y')), true},
        {Text("empty", L""), true},
        {Text("260 characters", tooLong), false},
        {{"odd size", REG_SZ, {'a', 0, 0}}, false},
        {{"number", REG_DWORD, {1, 0, 0, 0}}, false},
        {{"binary", REG_BINARY, Text("", L"abc").bytes}, false},
    };
    CString name;
    for (const Case& test : cases)
    {
        // Each case overwrites slot 2's name value.
        WriteRawValue(HistoryKey(), NameValue(2), test.value);
        EXPECT_EQ(CRecentFiles::GetName(2, name), test.read) << test.value.label;
    }
    WriteUnterminated(HistoryKey(), NameValue(2), L"abc");
    EXPECT_FALSE(CRecentFiles::GetName(2, name)) << "no terminator";

    // A file whose name or path could not be read back is not entered: it
    // would push a readable entry out and show nowhere.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, HistoryKey().c_str());
    Open(L"a");
    // A name or path too long to read back is refused, so slot 1 keeps a.
    EXPECT_FALSE(CRecentFiles::Add(tooLong.c_str(), L"Z:\\x"));
    EXPECT_FALSE(CRecentFiles::Add(L"x", tooLong.c_str()));
    EXPECT_EQ(Slots(), L"a - - - -");
}

TEST_F(RecentFilesTest, LastPositionIsStoredInSecondsAndJumpedToInWholeSeconds)
{
    CLastPositions::Save(L"Z:\\clip.mp4", 12345);
    // 12345 is stored as "123.45" in seconds, and the jump drops the fraction, giving 12300.
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), L"Z:\\clip.mp4"), std::wstring(L"123.45"));
    EXPECT_TRUE(CLastPositions::HasPosition(L"Z:\\clip.mp4"));
    EXPECT_EQ(CLastPositions::GetJumpPosition(L"Z:\\clip.mp4"), 12300);

    // Another path text for the same file is another entry.
    EXPECT_FALSE(CLastPositions::HasPosition(L"Z:\\media\\..\\clip.mp4"));
    EXPECT_EQ(CLastPositions::GetJumpPosition(L"Z:\\media\\..\\clip.mp4"), 0);

    // Position 0 (a close right after opening or after a stop) keeps the
    // resume point.
    CLastPositions::Save(L"Z:\\clip.mp4", 0);
    // Saving 0 neither overwrites an existing entry nor creates a new one.
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), L"Z:\\clip.mp4"), std::wstring(L"123.45"));
    CLastPositions::Save(L"Z:\\new.mp4", 0);
    EXPECT_FALSE(testreg::ValueExists(HKEY_CURRENT_USER, VideosKey(), L"Z:\\new.mp4"));
}

TEST_F(RecentFilesTest, StoredPositionsDecideTheJumpCommandAndItsTarget)
{
    struct Case
    {
        RawValue value;
        bool enabled;
        int jump;
    };
    // "0.50" enables the command, but the jump, in whole seconds, is 0; "42" jumps to 4200; a
    // value beyond the engine's range stays enabled but jumps to 0.
    const std::vector<Case> cases = {
        {Text("0.50", L"0.50"), true, 0},
        {Text("0.00", L"0.00"), false, 0},
        {Text("negative", L"-3.00"), false, 0},
        {Text("no fraction", L"42"), true, 4200},
        {Text("beyond the engine's range", L"99999999999.00"), true, 0},
        {Text("no number", L"abc"), false, 0},
        {Text("260 characters", L"1" + std::wstring(259, L'0')), false, 0},
        {{"number", REG_DWORD, {12, 0, 0, 0}}, false, 0},
    };
    for (const Case& test : cases)
    {
        WriteRawValue(VideosKey(), L"clip", test.value);
        EXPECT_EQ(CLastPositions::HasPosition(L"clip"), test.enabled) << test.value.label;
        EXPECT_EQ(CLastPositions::GetJumpPosition(L"clip"), test.jump) << test.value.label;
    }
    WriteUnterminated(VideosKey(), L"clip", L"12.00");
    // A value without a terminator counts as no position, so the command is disabled and the jump
    // is 0.
    EXPECT_FALSE(CLastPositions::HasPosition(L"clip")) << "no terminator";
    EXPECT_EQ(CLastPositions::GetJumpPosition(L"clip"), 0) << "no terminator";
}

} // namespace
