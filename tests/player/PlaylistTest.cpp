/*
 * Tests for CPlaylist, a doubly linked chain of CPlaylistEntry nodes reached both by 1-based
 * position and by an id unique within a run. Helpers give each entry a one-letter path, so a
 * chain's order can be read back and compared as a string. Order() walks the chain forward and
 * checks every m_pPrev link, the tail and GetCount against that walk, so each order comparison
 * also checks the links. The last test attaches an owner-data CFileDropListCtrl through
 * m_pListCtrl and checks that its rows, play icon and selection follow the chain and the current
 * entry.
 */
#include "player/Playlist.h"

#include "platform/framework/ListCtrl.h"
#include "player/PlaylistDlg.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Each test starts as a fresh run: no entries alive, ids from 0.
class PlaylistTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CPlaylistEntry::s_nCount, 0) << "an earlier test left entries alive";
        // Without this reset, ids would carry on from the previous test, and expectations such as
        // IdOf('A') == 0 would depend on the order the tests run in.
        CPlaylistEntry::s_nNextId = 0;
    }

    // One letter per entry: "ABCD" adds "A", "B", "C", "D".
    void Fill(const std::string& letters)
    {
        // Each letter is widened into a one-character path, so Order() can read it back with
        // GetAt(0).
        for (char letter : letters)
            m_playlist.AddEntry(CString(std::wstring(1, static_cast<wchar_t>(letter))));
    }

    // Searches from the head by path, so with duplicate letters the first match wins. A missing
    // letter records a nonfatal failure and returns -1, so the test keeps running.
    int IdOf(char letter) const
    {
        for (const CPlaylistEntry* entry = m_playlist.m_pHead; entry; entry = entry->m_pNext)
        {
            if (entry->m_strPath == CString(std::wstring(1, static_cast<wchar_t>(letter))))
                return entry->m_nId;
        }
        ADD_FAILURE() << "no entry " << letter;
        return -1;
    }

    // Only ever sets selections, never clears earlier ones, so tests deselect explicitly through
    // SetSelected(id, false).
    void Select(const std::string& letters)
    {
        for (char letter : letters)
            m_playlist.SetSelected(IdOf(letter), true);
    }

    // The paths in chain order, after checking that both directions of the
    // chain, the head and the tail agree.
    std::string Order() const
    {
        std::string forward;
        const CPlaylistEntry* last = nullptr;
        for (const CPlaylistEntry* entry = m_playlist.m_pHead; entry; entry = entry->m_pNext)
        {
            EXPECT_EQ(entry->m_pPrev, last);
            forward += static_cast<char>(entry->m_strPath.GetAt(0));
            last = entry;
        }
        EXPECT_EQ(m_playlist.m_pTail, last);
        // Compares the walked length with GetCount, so a count that drifts from the links fails
        // here.
        EXPECT_EQ(static_cast<int>(forward.size()), m_playlist.GetCount());
        return forward;
    }

    // Destroyed at the end of each test with whatever entries remain; every one must be deleted
    // then, or the next SetUp assertion fails.
    CPlaylist m_playlist;
};

// AddEntry returns the new 1-based position, or -1 for an empty path with the chain untouched.
// AddList skips empty paths the same way, so B and C become positions 2 and 3, and D then lands at
// 4.
TEST_F(PlaylistTest, AddingGivesPositionsAndFreshIdsAndRefusesAnEmptyPath)
{
    EXPECT_EQ(m_playlist.AddEntry(L""), -1);
    EXPECT_EQ(m_playlist.GetCount(), 0);
    EXPECT_EQ(m_playlist.m_pHead, nullptr);

    EXPECT_EQ(m_playlist.AddEntry(L"A"), 1);
    EXPECT_EQ(m_playlist.m_pHead, m_playlist.m_pTail);
    EXPECT_EQ(m_playlist.AddEntry(L""), -1);
    m_playlist.AddList({L"B", L"", L"C"});
    EXPECT_EQ(m_playlist.AddEntry(L"D"), 4);
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_TRUE(m_playlist.HasMoreThanOneEntry());

    // The first entry of a run has id 0, which is also where the current id
    // starts: it is current before anyone chose.
    EXPECT_EQ(IdOf('A'), 0);
    EXPECT_EQ(IdOf('D'), 3);
    EXPECT_EQ(m_playlist.GetCurrentIndex(), 1);
    // C has id 2 and sits third, so IndexOfId returns 3. An id that no entry has gives 0.
    EXPECT_EQ(m_playlist.IndexOfId(IdOf('C')), 3);
    EXPECT_EQ(m_playlist.IndexOfId(99), 0);

    EXPECT_EQ(m_playlist.GetPath(1), CString(L"A"));
    EXPECT_EQ(m_playlist.GetPath(4), CString(L"D"));
    // Positions are 1-based: 0, a negative number and Count+1 all give an empty CString.
    for (int position : {0, -1, 5})
        EXPECT_EQ(m_playlist.GetPath(position), CString()) << position;
}

// Trace: A, B and C get ids 0, 1 and 2, and C (id 2) is made current. Clear keeps id 2 as current,
// but no entry carries it, so the index reads 0. D, E and F then get ids 3, 4 and 5, so the
// current index stays 0.
TEST_F(PlaylistTest, IdsAreNeverReusedAfterRemovalOrClearing)
{
    Fill("ABC");
    m_playlist.SetCurrentIndex(3);
    const int currentId = m_playlist.GetCurrentId();
    m_playlist.RemoveEntry(IdOf('B'));
    m_playlist.Clear();
    EXPECT_EQ(m_playlist.GetCount(), 0);
    EXPECT_EQ(m_playlist.m_pHead, nullptr);
    EXPECT_EQ(m_playlist.GetCurrentId(), currentId);
    EXPECT_EQ(m_playlist.GetCurrentIndex(), 0);
    EXPECT_FALSE(m_playlist.HasMoreThanOneEntry());
    EXPECT_EQ(m_playlist.GetPath(1), CString());

    Fill("DEF");
    EXPECT_EQ(IdOf('D'), 3);
    EXPECT_EQ(IdOf('F'), 5);
    EXPECT_EQ(m_playlist.GetCurrentIndex(), 0) << "a new entry took the old current id";
}

// The current entry is held by id, not by position. Removing A shifts C from position 3 to 2,
// moving C one step down puts it at 3, and removing C keeps the id while the index becomes 0.
TEST_F(PlaylistTest, CurrentEntryFollowsItsIdThroughRemovalsAndMoves)
{
    Fill("ABCD");
    m_playlist.SetCurrentIndex(3);
    const int idOfC = IdOf('C');
    EXPECT_EQ(m_playlist.GetCurrentId(), idOfC);

    m_playlist.RemoveEntry(IdOf('A'));
    EXPECT_EQ(Order(), "BCD");
    EXPECT_EQ(m_playlist.GetCurrentIndex(), 2);

    // The step comes first and the id second; a positive step moves towards the tail.
    EXPECT_TRUE(m_playlist.MoveEntry(1, idOfC));
    EXPECT_EQ(Order(), "BDC");
    EXPECT_EQ(m_playlist.GetCurrentIndex(), 3);

    m_playlist.RemoveEntry(idOfC);
    EXPECT_EQ(Order(), "BD");
    EXPECT_EQ(m_playlist.GetCurrentId(), idOfC);
    EXPECT_EQ(m_playlist.GetCurrentIndex(), 0);

    // An id that no entry has is ignored rather than reported.
    m_playlist.RemoveEntry(idOfC); // gone already: nothing
    m_playlist.RemoveEntry(IdOf('D'));
    m_playlist.RemoveEntry(IdOf('B'));
    EXPECT_EQ(Order(), "");
    EXPECT_EQ(m_playlist.m_pHead, nullptr);
}

// A had id 0, so a position outside the list gives id 0, which no entry now has, and the index
// reads back 0. Setting position 2 first in each round shows that the value really changes.
TEST_F(PlaylistTest, SettingAPositionOutsideTheListGivesIdZero)
{
    Fill("ABC");
    m_playlist.RemoveEntry(IdOf('A')); // id 0 no longer exists
    for (int position : {0, 3, -1})
    {
        m_playlist.SetCurrentIndex(2);
        m_playlist.SetCurrentIndex(position);
        EXPECT_EQ(m_playlist.GetCurrentId(), 0) << position;
        EXPECT_EQ(m_playlist.GetCurrentIndex(), 0) << position;
    }
}

// One case: the letters selected in ABCDE, the step, the expected order and the expected return
// value of MoveSelectedEntries.
struct SelectionMove
{
    const char* selected;
    int delta;
    const char* expected;
    bool moved;
};

class PlaylistSelectionMoveTest : public PlaylistTest, public ::testing::WithParamInterface<SelectionMove>
{};

// Selected entries move together by the step. For BD and +1, B passes C and D passes E, giving
// ACBED; for BD and -1, B passes A and D passes C, giving BADCE. A step of 0 or an empty selection
// returns false.
TEST_P(PlaylistSelectionMoveTest, MovesTheSelectionAsABlockAndStopsAtTheEnds)
{
    const SelectionMove& move = GetParam();
    Fill("ABCDE");
    Select(move.selected);
    EXPECT_EQ(m_playlist.MoveSelectedEntries(move.delta), move.moved);
    EXPECT_EQ(Order(), move.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistSelectionMoveTest,
    ::testing::Values(SelectionMove{"BC", -1, "BCADE", true}, SelectionMove{"CD", 1, "ABECD", true},
                      SelectionMove{"BD", 1, "ACBED", true}, SelectionMove{"BD", -1, "BADCE", true},
                      SelectionMove{"A", -1, "ABCDE", false}, SelectionMove{"E", 1, "ABCDE", false},
                      // The first selected entry already at the end stops everything.
                      SelectionMove{"AC", -1, "ABCDE", false}, SelectionMove{"CE", 1, "ABCDE", false},
                      SelectionMove{"A", 1, "BACDE", true}, SelectionMove{"E", -1, "ABCED", true},
                      SelectionMove{"C", 0, "ABCDE", false}, SelectionMove{"", 1, "ABCDE", false}));

// A step beyond the list is clamped and still returns true: C at 3 with -3 goes to the head, and A
// at 2 with +10 goes to the tail. An entry already at the end, a step of 0 or an unknown id
// returns false and changes nothing.
TEST_F(PlaylistTest, MovingOneEntryKeepsHeadAndTailRight)
{
    Fill("ABCD");
    EXPECT_TRUE(m_playlist.MoveEntry(-3, IdOf('C')));
    EXPECT_EQ(Order(), "CABD");
    EXPECT_EQ(m_playlist.m_pHead->m_nId, IdOf('C'));

    EXPECT_TRUE(m_playlist.MoveEntry(10, IdOf('A'))); // as far as it goes
    EXPECT_EQ(Order(), "CBDA");
    EXPECT_EQ(m_playlist.m_pTail->m_nId, IdOf('A'));

    EXPECT_FALSE(m_playlist.MoveEntry(-1, IdOf('C')));
    EXPECT_FALSE(m_playlist.MoveEntry(1, IdOf('A')));
    EXPECT_FALSE(m_playlist.MoveEntry(0, IdOf('B')));
    EXPECT_FALSE(m_playlist.MoveEntry(1, 99));
    EXPECT_EQ(Order(), "CBDA");
}

// With 100000 entries, a chain walked or deleted recursively could exhaust the stack. Ids start at
// 0 and each entry gets a fresh one, so the last id is count-1 and its position is count.
TEST_F(PlaylistTest, AHundredThousandEntriesAreFoundAndDeletedWithoutRecursion)
{
    const int count = 100000;
    for (int n = 0; n < count; ++n)
        m_playlist.AddEntry(L"x");
    EXPECT_EQ(m_playlist.GetCount(), count);
    EXPECT_EQ(m_playlist.IndexOfId(count - 1), count);
    m_playlist.Clear();
    EXPECT_EQ(CPlaylistEntry::s_nCount, 0);

    // The second chain is left in place so that the fixture's destruction is also exercised at
    // this length.
    for (int n = 0; n < count; ++n)
        m_playlist.AddEntry(L"y");
    // The fixture's destructor deletes this chain.
}

// After each kind of change (moving, removing, appending, moving a selection and clearing), the
// lookup by position must give the same order the chain holds.
TEST_F(PlaylistTest, PositionsFollowEveryChangeOfTheChain)
{
    // Each path by position, then what lies past the end ("-").
    const auto paths = [this] {
        std::string text;
        for (int n = 1; n <= m_playlist.GetCount() + 1; ++n)
        {
            const CString path = m_playlist.GetPath(n);
            text += path.IsEmpty() ? '-' : static_cast<char>(path.GetAt(0));
        }
        return text;
    };
    Fill("ABCD");
    EXPECT_EQ(paths(), "ABCD-");
    m_playlist.MoveEntry(-3, IdOf('C'));
    EXPECT_EQ(paths(), "CABD-");
    m_playlist.RemoveEntry(IdOf('A'));
    EXPECT_EQ(paths(), "CBD-");
    m_playlist.AddEntry(L"E");
    EXPECT_EQ(paths(), "CBDE-");
    Select("E");
    m_playlist.MoveSelectedEntries(-1);
    EXPECT_EQ(paths(), "CBED-");
    m_playlist.Clear();
    Fill("F");
    EXPECT_EQ(paths(), "F-");
}

// One row of the list view as read back: its text, the playlist id it maps to, its image index and
// its selection and focus bits.
struct ListItem
{
    std::wstring text;
    int id;
    int image;
    bool selected;
    bool focused;
};

// The rows of the playlist window's list are drawn from the playlist: the
// text and the image come from it when asked, the id through the row's position.
ListItem ReadItem(const CFileDropListCtrl& list, int index)
{
    // Only the image is requested through GetItem; the text, the state and the id each come from
    // separate calls.
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    list.GetItem(item);
    const UINT state = list.GetItemState(index, LVIS_SELECTED | LVIS_FOCUSED);
    return {list.GetItemText(index, 0).Str(), list.IdOfItem(index), item.iImage, (state & LVIS_SELECTED) != 0,
            (state & LVIS_FOCUSED) != 0};
}

TEST_F(PlaylistTest, RefillShowsTheChainWithThePlayIconSelectionAndCurrentItemInView)
{
    CWnd parent;
    // The parent has no WS_VISIBLE, so the test needs no shown window.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"playlist", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
    CFileDropListCtrl list(&m_playlist);
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                            RECT{0, 0, 280, 120}, &parent, 1024));
    list.InsertColumn(0, L"Path", LVCFMT_LEFT, 260);

    m_playlist.RefreshListView(); // no list view yet: nothing
    // The playlist drives this control only while m_pListCtrl points at it.
    m_playlist.m_pListCtrl = &list;
    m_playlist.RefreshListView();
    EXPECT_EQ(list.GetItemCount(), 0);

    Fill("ABCD");
    m_playlist.SetCurrentIndex(3);
    // No explicit refresh follows Fill, so this count of 4 comes from the call that set the
    // current entry.
    ASSERT_EQ(list.GetItemCount(), 4);
    const std::wstring paths = L"ABCD";
    for (int index = 0; index < 4; ++index)
    {
        const ListItem item = ReadItem(list, index);
        EXPECT_EQ(item.text, paths.substr(index, 1));
        EXPECT_EQ(item.id, IdOf(static_cast<char>(paths[index])));
        // Image 0 is the play icon. Current position 3 is row 2, because rows count from 0 and
        // positions from 1.
        EXPECT_EQ(item.image == 0, index == 2) << "play icon on item " << index;
        // Nothing was selected, so the first item is, in the list and in the playlist.
        EXPECT_EQ(item.selected, index == 0) << index;
        EXPECT_EQ(item.focused, index == 0) << index;
    }
    EXPECT_TRUE(m_playlist.m_pHead->m_bSelected);

    // A new current entry moves the play icon and keeps the selection.
    m_playlist.SetCurrentIndex(4);
    for (int index = 0; index < 4; ++index)
    {
        EXPECT_EQ(ReadItem(list, index).image == 0, index == 3) << "play icon on item " << index;
        EXPECT_EQ(ReadItem(list, index).selected, index == 0) << index;
    }

    // B and D are selected and A is deselected; after the refill, focus goes to the first selected
    // row, B at index 1.
    Select("BD");
    m_playlist.SetSelected(IdOf('A'), false);
    m_playlist.RefreshListView();
    for (int index = 0; index < 4; ++index)
    {
        const ListItem item = ReadItem(list, index);
        EXPECT_EQ(item.selected, index == 1 || index == 3) << index;
        EXPECT_EQ(item.focused, index == 1) << index;
    }

    // The list's own changes reach the playlist: one row, and all rows at once.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(m_playlist.m_pHead->m_bSelected);
    // Index -1 applies the state change to every row at once.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (const CPlaylistEntry* entry = m_playlist.m_pHead; entry; entry = entry->m_pNext)
        EXPECT_FALSE(entry->m_bSelected) << entry->m_strPath.Str();

    m_playlist.RemoveEntry(IdOf('D'));
    m_playlist.RefreshListView();
    // The refill after removing D shows A, B and C, each at its old index.
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_EQ(ReadItem(list, index).text, paths.substr(index, 1));
        EXPECT_NE(ReadItem(list, index).image, 0) << "removed current entry still marked at " << index;
    }

    // Entries added since the last refill show up at the next new current entry.
    for (int n = 0; n < 200; ++n)
        m_playlist.AddEntry(L"more");
    // 3 + 200 = 203 rows. Position 150 is row 149; the top index and the rows per page check that
    // this row was scrolled into view.
    m_playlist.SetCurrentIndex(150);
    ASSERT_EQ(list.GetItemCount(), 203);
    EXPECT_EQ(ReadItem(list, 149).image, 0);
    const int top = static_cast<int>(list.SendMessage(LVM_GETTOPINDEX));
    const int perPage = static_cast<int>(list.SendMessage(LVM_GETCOUNTPERPAGE));
    EXPECT_LE(top, 149);
    EXPECT_GT(top + perPage, 149);

    m_playlist.Clear();
    m_playlist.RefreshListView();
    EXPECT_EQ(list.GetItemCount(), 0);
    // Reset before the local control goes out of scope, since the fixture's playlist outlives it.
    m_playlist.m_pListCtrl = nullptr;
}

} // namespace
