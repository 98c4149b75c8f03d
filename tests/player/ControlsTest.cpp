/*
 * Creates one shared top-level host window per suite and builds each control as its child, fresh
 * for every test. Tests drive the controls by sending mouse and paint messages straight to them,
 * then pump the thread's queue so that posted notices reach the host. The host keeps a record of
 * slider thumb notices and of every WM_COMMAND, and each SetUp empties that record. Checks then
 * read positions, pixels drawn into memory contexts, tool-tip tools, fonts and brushes.
 */
#include "platform/framework/ImageList.h"
#include "player/controls/Hyperlink.h"
#include "player/controls/ImageButton.h"
#include "player/controls/LumeSliderCtrl.h"
#include "player/controls/XPButton.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// One WM_HSCROLL as the host received it: the notify code from the low word of wParam, the high
// word (a position cut to 16 bits), and the sending slider from lParam.
struct ScrollNotice
{
    UINT code;
    UINT highWord;
    HWND slider;
};

// The one top-level window of the suite: creating and destroying windows is
// slow under Wine. It records what its controls tell it.
class ControlHost : public CWnd
{
public:
    // Both lists grow in arrival order until SetUp clears them; commands keeps the raw wParam,
    // with the control id in the low word and the notify code in the high word.
    std::vector<ScrollNotice> notices;
    std::vector<WPARAM> commands;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The track bar's own notices (end of tracking and the like) are not ours.
        if (message == WM_HSCROLL && (LOWORD(wParam) == TB_THUMBTRACK || LOWORD(wParam) == TB_THUMBPOSITION))
            notices.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        else if (message == WM_COMMAND)
            commands.push_back(wParam);
        // Recording comes first and every message still goes on to the base class, so the host
        // behaves as an ordinary window.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The do-while always drains the queue at least once, so PumpFor(0) delivers everything already
// posted; unsigned tick subtraction stays correct across the counter's wraparound.
void PumpFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

// Pumps in 10 ms slices until the condition holds or the limit passes; the final check means a
// condition that turns true during the last slice still counts.
template <class Condition> bool PumpUntil(Condition done, DWORD limitMs)
{
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < limitMs)
        PumpFor(10);
    return done();
}

// Solid 16 x 16 pictures for image lists and icons.
HBITMAP SolidBitmap(int width, int height, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    // Compatible with the screen rather than with the memory context, which would give a
    // monochrome bitmap; the old object is selected back before DeleteDC, so the caller gets an
    // unselected bitmap it must delete.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

class ControlsTest : public testing::Test
{
protected:
    // The client area is 440 x 300; all child rectangles used below fall inside it.
    static void SetUpTestSuite()
    {
        s_parent = new ControlHost;
        RECT rect = {100, 100, 540, 400};
        ASSERT_TRUE(s_parent->CreateEx(0, nullptr, L"Controls", WS_POPUP | WS_VISIBLE, rect, nullptr, 0));
        // Lets creation and showing finish before the first test sends anything.
        PumpFor(50);
    }
    static void TearDownTestSuite()
    {
        delete s_parent;
        s_parent = nullptr;
    }
    // Pumping first delivers notices that an earlier test left queued, so the clears below really
    // start each test empty.
    void SetUp() override
    {
        PumpFor(0);
        s_parent->notices.clear();
        s_parent->commands.clear();
    }

    static ControlHost* s_parent;
};
ControlHost* ControlsTest::s_parent = nullptr;

// ---------------------------------------------------------------- slider

class SliderTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        RECT rect = {10, 10, 310, 40};
        // Created anew for each test; the channel rectangle is read once here, so a test that
        // resizes the slider must read it again, as NegativeMinimumAndNoChannel does.
        ASSERT_TRUE(m_slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_ENABLESELRANGE, rect, s_parent, ID_Slider));
        m_slider.GetChannelRect(&m_channel);
    }

    void Press(int x) { Mouse(WM_LBUTTONDOWN, x); }
    void Move(int x) { Mouse(WM_MOUSEMOVE, x); }
    void Release(int x) { Mouse(WM_LBUTTONUP, x); }
    void Mouse(UINT message, int x)
    {
        // y = 12 falls inside the 30 px high slider; SendMessage runs the slider's handler at
        // once, while any notices it posts wait in the queue until something pumps.
        m_slider.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, 12));
    }
    // The posted notices so far, taken from the queue.
    std::vector<UINT> Codes()
    {
        // The record is not cleared here, so each call returns every notice since the last clear,
        // and each one must come from this slider.
        PumpFor(0);
        std::vector<UINT> codes;
        for (const ScrollNotice& notice : s_parent->notices)
        {
            EXPECT_EQ(m_slider.m_hWnd, notice.slider);
            codes.push_back(notice.code);
        }
        return codes;
    }
    int ChannelX(double fraction) const
    {
        // Truncates toward zero: with a channel from 8 to 292, 0.25 gives 8 + 71 = 79.
        return m_channel.left + static_cast<int>(fraction * (m_channel.right - m_channel.left));
    }

    CLumeSliderCtrl m_slider;
    RECT m_channel = {};
};

TEST_F(SliderTest, ClickJumpsAndAPressEndsWithOnePositionNotice)
{
    m_slider.SetRange(0, 100, TRUE);
    m_slider.SetPos(50);

    // Before the channel's start: the value below 0 differs from 50, the
    // track bar keeps 0, and the notice carries 0.
    Press(0);
    EXPECT_EQ(0, m_slider.GetPos());
    ASSERT_EQ(std::vector<UINT>{TB_THUMBTRACK}, Codes());
    EXPECT_EQ(0u, s_parent->notices[0].highWord);

    Move(ChannelX(0.25));
    Move(ChannelX(0.75));
    int dragged = m_slider.GetPos();
    EXPECT_NEAR(75, dragged, 1);
    Release(ChannelX(0.75));
    // One press notice already recorded, plus one for each of the two moves and the release, gives
    // four: three track notices, then the position.
    std::vector<UINT> codes = Codes();
    ASSERT_EQ(4u, codes.size());
    EXPECT_EQ(std::vector<UINT>(codes.begin(), codes.end() - 1), std::vector<UINT>(3, TB_THUMBTRACK));
    EXPECT_EQ(static_cast<UINT>(TB_THUMBPOSITION), codes.back());
    EXPECT_EQ(static_cast<UINT>(dragged), s_parent->notices.back().highWord);
    // Button-up must release the mouse capture the press took.
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(SliderTest, ClickOnTheCurrentPositionPostsNothing)
{
    m_slider.SetRange(0, 100, TRUE);
    Press(ChannelX(0.5));
    int here = m_slider.GetPos();
    Release(ChannelX(0.5));
    // Clear, pump, clear: the first drops what has already arrived, pumping delivers what the
    // press and release left queued, and the second drops that too.
    s_parent->notices.clear();
    PumpFor(0);
    s_parent->notices.clear();

    // The slider already sits at this point, so neither the press nor the move changes the value.
    Press(ChannelX(0.5));
    Move(ChannelX(0.5));
    Release(ChannelX(0.5));
    EXPECT_EQ(here, m_slider.GetPos());
    EXPECT_TRUE(Codes().empty());

    // Moving without a press is the track bar's own business.
    Move(ChannelX(0.9));
    EXPECT_EQ(here, m_slider.GetPos());
    EXPECT_TRUE(Codes().empty());
}

TEST_F(SliderTest, PositionsPastSixteenBitsKeepTheirValue)
{
    // 3,600,000, well beyond the 65,535 that a 16-bit word can hold.
    const int tenHours = 10 * 3600 * 100; // hundredths of a second
    m_slider.SetRange(0, tenHours, TRUE);
    EXPECT_EQ(0, m_slider.GetRangeMin());
    EXPECT_EQ(tenHours, m_slider.GetRangeMax());
    m_slider.SetPos(2500000);
    EXPECT_EQ(2500000, m_slider.GetPos());

    Press(m_channel.right);
    Release(m_channel.right);
    EXPECT_EQ(tenHours, m_slider.GetPos());
    Press(ChannelX(0.5));
    Release(ChannelX(0.5));
    // The tolerance is one percent of the range, 36,000, to allow for pixel steps across the
    // channel.
    EXPECT_NEAR(tenHours / 2, m_slider.GetPos(), tenHours / 100);
    // The notice's high word holds only the low 16 bits; parents ask GetPos.
    PumpFor(0);
    // For example, a position of 1,800,000 is 27 × 65,536 + 30,528, so the notice would carry
    // 30,528.
    EXPECT_EQ(static_cast<UINT>(m_slider.GetPos() & 0xFFFF), s_parent->notices.back().highWord);
}

TEST_F(SliderTest, NegativeMinimumAndNoChannel)
{
    // Half steps round toward zero on the negative side: the channel's very
    // start gives -9999.5, kept as -9999; a point before it reaches -10000.
    m_slider.SetRange(-10000, 10000, TRUE);
    Press(m_channel.left);
    Release(m_channel.left);
    EXPECT_EQ(-9999, m_slider.GetPos());
    // Three pixels before the channel clamps to the minimum.
    Press(m_channel.left - 3);
    Release(m_channel.left - 3);
    EXPECT_EQ(-10000, m_slider.GetPos());
    Press(m_channel.right);
    Release(m_channel.right);
    EXPECT_EQ(10000, m_slider.GetPos());

    // A slider squeezed to nothing has no channel to point into.
    m_slider.MoveWindow(10, 10, 0, 30);
    RECT channel;
    m_slider.GetChannelRect(&channel);
    // A squeezed slider's channel is empty or inverted.
    ASSERT_LE(channel.right, channel.left);
    PumpFor(0);
    s_parent->notices.clear();
    Press(5);
    Release(5);
    // The value stays at 10000 from the last click, and no notice is posted.
    EXPECT_EQ(10000, m_slider.GetPos());
    EXPECT_TRUE(Codes().empty());
}

// ---------------------------------------------------------------- image button

class ImageButtonTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Each list gets two 16 x 16 images: normal is green then red, hover is blue then yellow.
        // None of them uses the magenta mask colour, so every image is fully opaque.
        for (auto [list, colours] : {std::pair{&m_normal, std::pair{RGB(0, 160, 0), RGB(200, 0, 0)}},
                                     std::pair{&m_hover, std::pair{RGB(0, 0, 200), RGB(240, 200, 0)}}})
        {
            ASSERT_TRUE(list->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 0));
            for (COLORREF colour : {colours.first, colours.second})
            {
                HBITMAP bitmap = SolidBitmap(16, 16, colour);
                list->Add(bitmap, RGB(255, 0, 255));
                DeleteObject(bitmap);
            }
        }
        // Built this way, the button first draws the second image of a list: red normally, yellow
        // when hovered, as the first test checks.
        m_button = std::make_unique<CImageButton>(1, &m_normal, &m_hover, L"Mute");
        // 22 x 21 matches the canvas in DrawnCentreOf, whose pixel (11, 10) is the centre.
        RECT rect = {320, 10, 342, 31};
        ASSERT_TRUE(m_button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, s_parent, IDTBB_MUTE));
    }

    COLORREF DrawnCentre() { return DrawnCentreOf(*m_button); }

    // The centre pixel of a button drawn on white in a memory context.
    static COLORREF DrawnCentreOf(CImageButton& button)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP canvas = SolidBitmap(22, 21, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(dc, canvas);
        // itemState 0 means not selected and not focused; DrawItem is called directly rather than
        // through WM_DRAWITEM, so nothing reaches the screen.
        DRAWITEMSTRUCT item = {ODT_BUTTON, IDTBB_MUTE, 0, ODA_DRAWENTIRE, 0, button.m_hWnd, dc, {0, 0, 22, 21}, 0};
        button.DrawItem(&item);
        COLORREF centre = GetPixel(dc, 11, 10);
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        return centre;
    }

    // The pointer stays at one point and the button moves under it or away:
    // under Wine a late event from a second pointer warp can put the cursor
    // back where it was.
    static POINT ParkCursor()
    {
        POINT point = {200, 150};
        s_parent->ClientToScreen(&point);
        SetCursorPos(point.x, point.y);
        // Waits up to a second for the cursor to report the new spot; a failure to get there is
        // not checked.
        PumpUntil(
            [&] {
                POINT now;
                GetCursorPos(&now);
                return now.x == point.x && now.y == point.y;
            },
            1000);
        return point;
    }

    void PlaceButton(bool underCursor)
    {
        // 189 + 11 = 200 and 140 + 10 = 150, so the button's centre lands under the parked cursor.
        if (underCursor)
            m_button->MoveWindow(200 - 11, 150 - 10, 22, 21);
        else
            m_button->MoveWindow(320, 10, 22, 21);
    }

    // The tool-tip window that has the button's tool.
    HWND ToolTipWindow()
    {
        struct Search
        {
            HWND button;
            HWND found;
        } search = {m_button->m_hWnd, nullptr};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lParam);
                wchar_t name[64] = {};
                GetClassNameW(hWnd, name, 64);
                TTTOOLINFOW tool = {};
                tool.cbSize = sizeof(tool);
                tool.hwnd = s->button;
                tool.uId = CImageButton::kToolId;
                // Only tool-tip windows are asked; a non-zero answer means that window has the
                // button's tool. Returning FALSE from the callback stops the enumeration.
                if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 &&
                    SendMessageW(hWnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
                    s->found = hWnd;
                return s->found == nullptr;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    CImageList m_normal;
    CImageList m_hover;
    std::unique_ptr<CImageButton> m_button;
};

TEST_F(ImageButtonTest, HoverShowsTheHoverImageUntilTheTimerSeesTheMouseGone)
{
    ParkCursor();
    EXPECT_EQ(RGB(200, 0, 0), DrawnCentre());

    PlaceButton(true);
    // The hover starts from a sent move, not from a real cursor move.
    m_button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(11, 10));
    EXPECT_TRUE(m_button->IsHovering());
    EXPECT_EQ(RGB(240, 200, 0), DrawnCentre());
    // Three timer periods pass with the cursor truly over the button, so the timer's check must
    // keep the hover.
    PumpFor(3 * CImageButton::kHoverTimerMs);
    EXPECT_TRUE(m_button->IsHovering()) << "the mouse is still over the button";

    PlaceButton(false);
    EXPECT_TRUE(PumpUntil([&] { return !m_button->IsHovering(); }, 2000));
    EXPECT_EQ(RGB(200, 0, 0), DrawnCentre());
    // KillTimer fails once the timer no longer exists.
    EXPECT_FALSE(KillTimer(m_button->m_hWnd, CImageButton::kHoverTimer)) << "the timer was stopped";

    // Moving over it again starts the timer again.
    m_button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(11, 10));
    EXPECT_TRUE(m_button->IsHovering());
    EXPECT_TRUE(PumpUntil([&] { return !m_button->IsHovering(); }, 2000));
}

TEST_F(ImageButtonTest, ImageTipAndMissingLists)
{
    m_button->SetImage(0);
    EXPECT_EQ(RGB(0, 160, 0), DrawnCentre());

    HWND tip = ToolTipWindow();
    ASSERT_NE(nullptr, tip) << "the tool tip is made when the button is created";
    EXPECT_EQ(1, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    m_button->SetToolTipText(L"Ton einschalten");
    // Setting new text keeps the single tool rather than adding a second one.
    EXPECT_EQ(1, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    wchar_t text[80] = {};
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = m_button->m_hWnd;
    info.uId = CImageButton::kToolId;
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(L"Ton einschalten", text);

    // Never created as a window; with no hover list DrawItem leaves the white canvas untouched.
    CImageButton noHoverList(0, &m_normal, nullptr, L"");
    EXPECT_EQ(RGB(255, 255, 255), DrawnCentreOf(noHoverList)) << "draws nothing without both lists";
}

// ---------------------------------------------------------------- icon button

HICON SolidIcon(COLORREF colour)
{
    HBITMAP picture = SolidBitmap(16, 16, colour);
    HBITMAP mask = SolidBitmap(16, 16, RGB(0, 0, 0));
    // Fields in order: fIcon, hotspot x and y, mask, colour. An all-black AND mask makes every
    // pixel opaque; the icon holds its own copies, so both bitmaps can be deleted here.
    ICONINFO info = {TRUE, 0, 0, mask, picture};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(picture);
    DeleteObject(mask);
    return icon;
}

TEST_F(ControlsTest, IconButtonPlacesItsIconOncePerSetIcon)
{
    CXPButton button;
    RECT rect = {10, 60, 110, 90}; // 100 x 30
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rect, s_parent, IDOK));
    HICON icon = SolidIcon(RGB(0, 0, 255));
    button.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));

    button.SetIcon(icon);
    button.UpdateWindow();
    // With no caption the icon is centred: (100 - 16) / 2 = 42 and (30 - 16) / 2 = 7.
    EXPECT_EQ(42, button.GetIconPos().x);
    EXPECT_EQ(7, button.GetIconPos().y);

    button.SetWindowText(L"&OK button");
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(42, button.GetIconPos().x) << "a new caption leaves the icon where it was";

    // Only SetIcon places the icon again, now beside the caption.
    button.SetIcon(icon);
    button.UpdateWindow();
    HDC dc = GetDC(button.m_hWnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE caption = {};
    GetTextExtentPoint32W(dc, L"&OK button", 10, &caption);
    SelectObject(dc, old);
    ReleaseDC(button.m_hWnd, dc);
    // For a caption 50 px wide: (100 - 50 - 16) / 2 - 4 = 13.
    EXPECT_EQ((100 - caption.cx - 16) / 2 - 4, button.GetIconPos().x);

    button.DestroyWindow();
    DestroyIcon(icon);
}

// ---------------------------------------------------------------- caption buttons

// The system draws the caption buttons (close, minimise, maximise) with
// glyphs of the Marlett font; where it is missing the font mapper takes a
// text font and the close box shows the letter "r".
TEST(CaptionButtons, HaveTheGlyphFontTheSystemDrawsThemWith)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A negative height asks for a character height of 16 px; the symbol charset keeps the mapper
    // from treating the face as a text font.
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Marlett");
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t szFace[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, szFace);
    EXPECT_STREQ(L"Marlett", szFace);
    EXPECT_EQ(SYMBOL_CHARSET, GetTextCharset(dc));
    // "r" close, "0" minimise, "1" maximise, "2" restore.
    WORD glyphs[4] = {};
    // With this flag a missing glyph comes back as 0xFFFF rather than as the default glyph.
    EXPECT_EQ(4u, GetGlyphIndicesW(dc, L"r012", 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS));
    for (WORD glyph : glyphs)
        EXPECT_NE(0xFFFF, glyph);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

// ---------------------------------------------------------------- link

class RecordingHyperlink : public CHyperlink
{
public:
    std::vector<CString> opened;

protected:
    // Records the address rather than opening it, so a click can be checked without starting
    // anything.
    void OpenUrl() override { opened.push_back(GetUrl()); }
};

TEST_F(ControlsTest, LinkLooksLikeALinkAndOpensItsAddressOnClick)
{
    RecordingHyperlink link;
    RECT rect = {10, 200, 400, 260};
    ASSERT_TRUE(link.Create(L"www.lumetra.example", WS_CHILD | WS_VISIBLE, rect, s_parent, 1035));
    link.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    link.SetUrl(L"http://www.lumetra.example/");

    // The style is present even though Create did not pass it; a static without it sends no click
    // notice.
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    HFONT font = link.GetFont();
    LOGFONTW description = {};
    ASSERT_TRUE(GetObjectW(font, sizeof(description), &description));
    EXPECT_TRUE(description.lfUnderline);
    EXPECT_EQ(FW_BOLD, description.lfWeight);

    // Sized to its caption in the link font, not moved.
    HDC dc = GetDC(link.m_hWnd);
    HGDIOBJ old = SelectObject(dc, font);
    RECT text = {};
    // On an empty rectangle DT_CALCRECT sets right and bottom to the text's width and height.
    DrawTextW(dc, L"www.lumetra.example", -1, &text, DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(link.m_hWnd, dc);
    RECT window;
    link.GetWindowRect(&window);
    s_parent->ScreenToClient(&window);
    EXPECT_EQ(10, window.left);
    EXPECT_EQ(200, window.top);
    EXPECT_EQ(text.right, window.right - window.left);
    EXPECT_EQ(text.bottom, window.bottom - window.top);

    // Blue on button face, with one brush for the control's life.
    HDC paint = GetDC(link.m_hWnd);
    // Sent to the host, which hands the message on to the link; a non-zero result is the
    // background brush.
    LRESULT brush = s_parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(paint),
                                          reinterpret_cast<LPARAM>(link.m_hWnd));
    EXPECT_NE(0, brush);
    EXPECT_EQ(RGB(0, 0, 255), GetTextColor(paint));
    EXPECT_EQ(brush, s_parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(paint),
                                           reinterpret_cast<LPARAM>(link.m_hWnd)));
    ReleaseDC(link.m_hWnd, paint);

    EXPECT_TRUE(
        link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // The hand cursor comes from the program's own resources, not from the system set.
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HANDPOINT)), GetCursor());

    link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    link.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_EQ(1u, link.opened.size());
    EXPECT_EQ(CString(L"http://www.lumetra.example/"), link.opened[0]);
    // Delivers any notice the click left queued before the command record is read.
    PumpFor(0);
    ASSERT_FALSE(s_parent->commands.empty()) << "the static's own click notice still goes out";
    EXPECT_EQ(MAKEWPARAM(1035, STN_CLICKED), s_parent->commands[0]);

    link.DestroyWindow();
    // A type of 0 means the handle no longer names any GDI object.
    EXPECT_EQ(0u, GetObjectType(font)) << "the link font goes with the window";
}
} // namespace
