#include "platform/dvd/DvdNavSession.h"

#include "platform/dvd/DvdIfoCheck.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <algorithm>
#include <cstring>

namespace
{

// The button table's size; a damaged disc may declare more buttons.
constexpr int kMaxButtons = SDvdSnapshot::kMaxButtons;

int ButtonCount(const pci_t& pci)
{
    return pci.hli.hl_gi.hli_ss == 0 ? 0 : std::min<int>(pci.hli.hl_gi.btn_ns, kMaxButtons);
}

// libdvdread looks for a volume's files in its root folder and in the root's
// "/VIDEO_TS/", and builds their names in buffers of MAX_PATH bytes without
// checking. The root is the path given or, when that names the VIDEO_TS
// folder itself, the folder above with its backslash: the longest name is
// the root followed by "/VIDEO_TS/VTS_01_0.IFO".
size_t LongestFileName(std::string path)
{
    // As libdvdread reads a folder's path on Windows.
    if (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':')
        path.pop_back();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto endsWith = [&path](const char* folder) {
        return path.size() > 9 && _stricmp(path.c_str() + path.size() - 9, folder) == 0;
    };
    if (endsWith("\\video_ts"))
        path.resize(path.size() - 8);
    if (endsWith("/video_ts"))
        path.resize(path.size() - 9);
    return path.size() + std::strlen("/VIDEO_TS/VTS_01_0.IFO");
}

std::string ToUtf8(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], size, nullptr, nullptr);
    return result;
}

// The disc's user-operation bits in their own order (bit n = operation n),
// the order DirectShow's UOP flags use too.
uint32_t ProhibitedBits(const user_ops_t& u)
{
    const unsigned bits[] = {
        u.title_or_time_play,
        u.chapter_search_or_play,
        u.title_play,
        u.stop,
        u.go_up,
        u.time_or_chapter_search,
        u.prev_or_top_pg_search,
        u.next_pg_search,
        u.forward_scan,
        u.backward_scan,
        u.title_menu_call,
        u.root_menu_call,
        u.subpic_menu_call,
        u.audio_menu_call,
        u.angle_menu_call,
        u.chapter_menu_call,
        u.resume,
        u.button_select_or_activate,
        u.still_off,
        u.pause_on,
        u.audio_stream_change,
        u.subpic_stream_change,
        u.angle_change,
        u.karaoke_audio_pres_mode_change,
        u.video_pres_mode_change,
    };
    uint32_t result = 0;
    for (size_t i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i)
        if (bits[i])
            result |= 1u << i;
    return result;
}

// The navigation pack whose buttons the user works with. A stopped machine
// keeps the last one; its buttons are gone.
pci_t* CurrentButtons(dvdnav_t* nav, EDvdEnd ended)
{
    return nav && ended == EDvdEnd::None ? dvdnav_get_current_nav_pci(nav) : nullptr;
}

SDvdPacket::Kind AudioKind(int format, bool& known)
{
    known = true;
    switch (format)
    {
    case DVD_AUDIO_FORMAT_AC3:
        return SDvdPacket::Kind::Ac3;
    case DVD_AUDIO_FORMAT_MPEG:
    case DVD_AUDIO_FORMAT_MPEG2_EXT:
        return SDvdPacket::Kind::Mpeg;
    case DVD_AUDIO_FORMAT_LPCM:
        return SDvdPacket::Kind::Lpcm;
    case DVD_AUDIO_FORMAT_DTS:
        return SDvdPacket::Kind::Dts;
    default:
        known = false;
        return SDvdPacket::Kind::Video;
    }
}

} // namespace

SDvdSnapshot::SDvdSnapshot()
{
    for (int i = 0; i < kAudioStreams; ++i)
    {
        audioLanguage[i] = 0xFFFF;
        audioPhysical[i] = -1;
        audioKind[i] = SDvdPacket::Kind::Video;
    }
    for (int i = 0; i < kSubpictureStreams; ++i)
    {
        subpictureLanguage[i] = 0xFFFF;
        subpicturePhysical[i] = -1;
    }
}

int SDvdSnapshot::ButtonAt(int x, int y) const
{
    for (int i = 0; i < state.buttonCount && i < kMaxButtons; ++i)
    {
        const RECT& r = buttons[i].rect;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i + 1;
    }
    return 0;
}

struct CDvdNavSession::SRead
{
    bool ok = false;
    int32_t event = DVDNAV_NOP;
    int32_t length = 0;
    uint8_t data[2048] = {};
};

CDvdNavSession::CDvdNavSession() = default;

CDvdNavSession::~CDvdNavSession()
{
    if (m_nav)
        dvdnav_close(m_nav);
    m_nav = nullptr;
}

bool CDvdNavSession::Open(const std::wstring& path, std::string& error)
{
    if (m_nav)
        dvdnav_close(m_nav);
    m_nav = nullptr;
    m_path = path;
    const std::string utf8 = ToUtf8(path);
    if (LongestFileName(utf8) >= MAX_PATH)
    {
        error = "the folder path is too long";
        return false;
    }
    if (!CheckFiles(error))
        return false;
    if (dvdnav_open(&m_nav, utf8.c_str()) != DVDNAV_STATUS_OK)
    {
        error = "the navigator cannot open the volume";
        m_nav = nullptr;
        return false;
    }
    dvdnav_set_readahead_flag(m_nav, 1);
    dvdnav_set_PGC_positioning_flag(m_nav, 1);
    // The titles and their chapters come from the manager's information,
    // read already.
    int32_t titles = 0;
    m_chapterCounts.clear();
    if (dvdnav_get_number_of_titles(m_nav, &titles) == DVDNAV_STATUS_OK)
        for (int32_t title = 1; title <= titles; ++title)
        {
            int32_t parts = 0;
            dvdnav_get_number_of_parts(m_nav, title, &parts);
            m_chapterCounts.push_back(parts);
        }
    Publish();
    return true;
}

int CDvdNavSession::ChapterCount(int title) const
{
    return title >= 1 && title <= TitleCount() ? m_chapterCounts[title - 1] : 0;
}

SDvdSnapshot CDvdNavSession::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_snapshotLock);
    return m_snapshot;
}

void CDvdNavSession::Publish()
{
    PublishState(State(), true);
}

void CDvdNavSession::PublishState(const SDvdState& state, bool whole)
{
    SDvdSnapshot next;
    {
        std::lock_guard<std::mutex> lock(m_snapshotLock);
        next = m_snapshot;
    }
    next.state = state;
    next.ended = m_ended;
    const bool inTitle = m_nav && m_ended == EDvdEnd::None && state.domain == EDvdDomain::Title && state.title > 0;
    if (!inTitle)
    {
        next.hasDuration = false;
        m_durationTitle = 0;
    }
    if (whole && m_nav)
    {
        next.video = VideoInfo();
        // A title's length is read from its title set's information, once
        // a title.
        if (inTitle && state.title != m_durationTitle)
        {
            uint64_t* times = nullptr;
            uint64_t total = 0;
            const uint32_t chapters = dvdnav_describe_title_chapters(m_nav, state.title, &times, &total);
            free(times);
            next.hasDuration = chapters != 0;
            next.duration = static_cast<int64_t>(total);
            m_durationTitle = state.title;
        }
        for (int i = 0; i < SDvdSnapshot::kAudioStreams; ++i)
        {
            const auto stream = static_cast<uint8_t>(i);
            next.audioLanguage[i] = dvdnav_audio_stream_to_lang(m_nav, stream);
            // Despite its name this maps a logical stream to its physical number.
            next.audioPhysical[i] = dvdnav_get_audio_logical_stream(m_nav, stream);
            bool known = false;
            next.audioKind[i] = AudioKind(dvdnav_audio_stream_format(m_nav, stream), known);
            if (!known)
                next.audioPhysical[i] = -1;
        }
        for (int i = 0; i < SDvdSnapshot::kSubpictureStreams; ++i)
        {
            const auto stream = static_cast<uint8_t>(i);
            next.subpictureLanguage[i] = dvdnav_spu_stream_to_lang(m_nav, stream);
            next.subpicturePhysical[i] = dvdnav_get_spu_logical_stream(m_nav, stream);
        }
        const pci_t* pci = CurrentButtons(m_nav, m_ended);
        const int count = pci ? ButtonCount(*pci) : 0;
        for (int i = 0; i < count; ++i)
        {
            const btni_t& b = pci->hli.btnit[i];
            next.buttons[i].rect = RECT{static_cast<LONG>(b.x_start), static_cast<LONG>(b.y_start),
                                        static_cast<LONG>(b.x_end), static_cast<LONG>(b.y_end)};
            next.buttons[i].up = b.up;
            next.buttons[i].down = b.down;
            next.buttons[i].left = b.left;
            next.buttons[i].right = b.right;
        }
    }
    if (m_ended != EDvdEnd::None)
        next.state.buttonCount = 0;
    std::lock_guard<std::mutex> lock(m_snapshotLock);
    m_snapshot = next;
}

bool CDvdNavSession::CheckFiles(std::string& error)
{
    // libdvdnav opens a volume whose title files are damaged or missing and
    // only fails later while reading: check them all before playing.
    dvd_reader_t* reader = DVDOpen(ToUtf8(m_path).c_str());
    if (!reader)
    {
        error = "not a DVD-Video volume";
        return false;
    }
    bool ok = true;
    ifo_handle_t* vmg = OpenVideoManagerAsNavigator(reader);
    if (!vmg || !vmg->vmgi_mat || !IsVideoManagerUsable(*vmg))
    {
        error = "the video manager information cannot be read";
        ok = false;
    }
    const int titleSets = ok ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
    if (ok && titleSets < 1)
    {
        error = "the volume holds no title set";
        ok = false;
    }
    for (int vts = 1; ok && vts <= titleSets; ++vts)
    {
        ifo_handle_t* ifo = OpenTitleSetAsNavigator(reader, vts);
        const bool usable = ifo && IsTitleSetUsable(*ifo) && AreTitlesInTitleSet(*vmg, vts, *ifo);
        if (ifo)
            ifoClose(ifo);
        if (!usable)
        {
            error = "a title set's information cannot be read";
            ok = false;
            break;
        }
        dvd_file_t* vob = DVDOpenFile(reader, vts, DVD_READ_TITLE_VOBS);
        if (!vob || DVDFileSize(vob) <= 0)
        {
            error = "a title set's video files are missing";
            ok = false;
        }
        if (vob)
            DVDCloseFile(vob);
    }
    if (vmg)
        ifoClose(vmg);
    DVDClose(reader);
    return ok;
}

bool CDvdNavSession::ReadBlock(SDvdBlock& block, SDvdState& state, const std::function<bool()>& interrupt)
{
    SRead read;
    if (m_kept)
    {
        read = *m_kept;
        m_kept.reset();
    }
    else if (m_ended != EDvdEnd::None)
    {
        read.ok = m_ended == EDvdEnd::Normal;
        read.event = DVDNAV_STOP;
    }
    else
        Read(read, interrupt);
    const bool ok = Deliver(read, block, state);
    // A data block changes only where the disc stands; anything else may
    // change its streams, buttons or title.
    PublishState(state, !ok || block.kind != SDvdBlock::Kind::Data);
    return ok;
}

void CDvdNavSession::Read(SRead& read, const std::function<bool()>& interrupt)
{
    // The block read after a wait comes once what was read before it is
    // shown: the disc's commands may run now.
    if (m_atWait && m_nav)
        dvdnav_wait_skip(m_nav);
    m_atWait = false;
    // A step of the machine (a cell left, its commands run) is answered with
    // nothing, and where it led with the next read: both go in one, so that
    // no command finds the machine stopped before its end is read. The
    // machine moves on at every step; the bound is only a guard. A damaged
    // stretch is passed over one VOBU a step, each a failed read: a command
    // waiting meanwhile is let in between.
    read.event = DVDNAV_NOP;
    read.ok = m_nav != nullptr;
    for (int step = 0; step < 16 && read.ok && read.event == DVDNAV_NOP; ++step)
    {
        if (step > 0 && interrupt && interrupt())
            break;
        read.ok = dvdnav_get_next_block(m_nav, read.data, &read.event, &read.length) == DVDNAV_STATUS_OK;
    }
    if (!read.ok)
        m_ended = EDvdEnd::Fault;
    else if (read.event == DVDNAV_STOP)
        m_ended = EDvdEnd::Normal;
    else if (read.event == DVDNAV_WAIT)
        m_atWait = true;
}

bool CDvdNavSession::Deliver(const SRead& read, SDvdBlock& block, SDvdState& state)
{
    if (!read.ok)
    {
        state = State();
        return false;
    }
    block.length = read.length;
    std::memcpy(block.data, read.data, sizeof(block.data));
    switch (read.event)
    {
    case DVDNAV_BLOCK_OK:
        block.kind = SDvdBlock::Kind::Data;
        break;
    case DVDNAV_NAV_PACKET:
    {
        block.kind = SDvdBlock::Kind::Navigation;
        const pci_t* pci = dvdnav_get_current_nav_pci(m_nav);
        block.vobuStart = pci ? pci->pci_gi.vobu_s_ptm : 0;
        block.vobuEnd = pci ? pci->pci_gi.vobu_e_ptm : 0;
        break;
    }
    case DVDNAV_STILL_FRAME:
        block.kind = SDvdBlock::Kind::Still;
        block.stillSeconds = reinterpret_cast<const dvdnav_still_event_t*>(read.data)->length;
        break;
    case DVDNAV_STOP:
        block.kind = SDvdBlock::Kind::Stop;
        break;
    case DVDNAV_HOP_CHANNEL:
        block.kind = SDvdBlock::Kind::Flush;
        break;
    case DVDNAV_SPU_CLUT_CHANGE:
        block.kind = SDvdBlock::Kind::ColourTable;
        std::memcpy(block.colourTable, read.data, sizeof(block.colourTable));
        break;
    case DVDNAV_HIGHLIGHT:
        block.kind = SDvdBlock::Kind::Highlight;
        break;
    case DVDNAV_WAIT:
        block.kind = SDvdBlock::Kind::Wait;
        break;
    case DVDNAV_CELL_CHANGE:
        // The cell's video file is open by now.
        m_cellReached = true;
        block.kind = SDvdBlock::Kind::Other;
        break;
    case DVDNAV_AUDIO_STREAM_CHANGE:
        // The stream by its place in the disc's list, whatever its coding:
        // the navigator's active stream is its number within the coding.
        m_audioRegister = reinterpret_cast<const dvdnav_audio_stream_change_event_t*>(read.data)->logical;
        block.kind = SDvdBlock::Kind::Other;
        break;
    default:
        block.kind = SDvdBlock::Kind::Other;
        break;
    }
    state = State();
    return true;
}

void CDvdNavSession::SkipStill()
{
    if (m_nav)
        dvdnav_still_skip(m_nav);
}

bool CDvdNavSession::Moved(bool moved, bool withinTitle)
{
    if (moved)
    {
        // libdvdnav forgets its wait on a jump; what a restart read belongs
        // to the position left.
        m_atWait = false;
        m_kept.reset();
        if (!withinTitle)
            m_cellReached = false;
    }
    return moved;
}

bool CDvdNavSession::Reset()
{
    if (!m_nav || dvdnav_reset(m_nav) != DVDNAV_STATUS_OK)
        return false;
    // The machine's registers start afresh: the player's languages again.
    for (int which = 0; which < 3; ++which)
        if (m_languages[which][0])
            SetDefaultLanguage(static_cast<EDvdLanguage>(which), m_languages[which]);
    m_ended = EDvdEnd::None;
    m_audioRegister = -1;
    ++m_starts;
    return Moved(true);
}

bool CDvdNavSession::Restart()
{
    if (!Reset())
        return false;
    // libdvdnav runs the first-play program at the first read; a menu asked
    // for right after the restart would find the machine before it.
    m_kept = std::make_unique<SRead>();
    Read(*m_kept, {});
    return true;
}

bool CDvdNavSession::RestartAtMenu(EDvdMenu menu)
{
    if (!Restart())
        return false;
    if (m_ended != EDvdEnd::None)
        return true; // first play ended at once: that end is reported
    // A title set's menus need the title set first play led to; libdvdnav
    // would take one it no longer plays from the manager's menus.
    const bool inTitleSet = dvdnav_is_domain_vts(m_nav) || dvdnav_is_domain_vtsm(m_nav);
    if (menu == EDvdMenu::Title || inTitleSet)
        CallMenu(menu);
    return true;
}

bool CDvdNavSession::AudioStream(int logical, SDvdPacket::Kind& kind, int& physical)
{
    if (!m_nav || logical < 0 || logical > 7)
        return false;
    // Despite its name this maps a logical stream to its physical number.
    physical = dvdnav_get_audio_logical_stream(m_nav, static_cast<uint8_t>(logical));
    if (physical < 0)
        return false;
    bool known = false;
    kind = AudioKind(dvdnav_audio_stream_format(m_nav, static_cast<uint8_t>(logical)), known);
    return known;
}

int CDvdNavSession::SubpictureStream(int logical)
{
    if (!m_nav || logical < 0 || logical > 31)
        return -1;
    return dvdnav_get_spu_logical_stream(m_nav, static_cast<uint8_t>(logical));
}

bool CDvdNavSession::CurrentHighlight(SDvdHighlight& highlight, bool activated)
{
    highlight.active = false;
    pci_t* pci = CurrentButtons(m_nav, m_ended);
    int32_t button = 0;
    if (!pci || pci->hli.hl_gi.hli_ss == 0 || dvdnav_get_current_highlight(m_nav, &button) != DVDNAV_STATUS_OK ||
        button <= 0 || button > ButtonCount(*pci))
        return false;
    dvdnav_highlight_area_t area{};
    if (dvdnav_get_highlight_area(pci, button, activated ? 1 : 0, &area) != DVDNAV_STATUS_OK)
        return false;
    highlight.active = true;
    highlight.area = RECT{area.sx, area.sy, area.ex, area.ey};
    // Colours in the high half, contrasts in the low half; code 0 lowest.
    for (int code = 0; code < 4; ++code)
    {
        highlight.colour[code] = static_cast<uint8_t>((area.palette >> (16 + 4 * code)) & 0x0F);
        highlight.contrast[code] = static_cast<uint8_t>((area.palette >> (4 * code)) & 0x0F);
    }
    return true;
}

SDvdState CDvdNavSession::State()
{
    SDvdState state;
    if (!m_nav)
        return state;
    state.pal = VideoInfo().pal;
    if (m_ended != EDvdEnd::None)
        return state; // the stop domain: no title, no streams
    if (dvdnav_is_domain_vts(m_nav))
        state.domain = EDvdDomain::Title;
    else if (dvdnav_is_domain_vtsm(m_nav))
        state.domain = EDvdDomain::TitleSetMenu;
    else if (dvdnav_is_domain_vmgm(m_nav))
        state.domain = EDvdDomain::VideoManagerMenu;
    else if (dvdnav_is_domain_fp(m_nav))
        state.domain = EDvdDomain::FirstPlay;
    int32_t title = 0, part = 0;
    if (dvdnav_current_title_info(m_nav, &title, &part) == DVDNAV_STATUS_OK && title > 0)
    {
        state.title = title;
        state.chapter = part;
    }
    const int64_t time = dvdnav_get_current_time(m_nav);
    state.time = time > 0 ? time : 0;
    state.prohibited = ProhibitedBits(dvdnav_get_restrictions(m_nav));
    for (int i = 0; i < 8; ++i)
        if (dvdnav_get_audio_logical_stream(m_nav, static_cast<uint8_t>(i)) >= 0 &&
            dvdnav_audio_stream_to_lang(m_nav, static_cast<uint8_t>(i)) != 0xFFFF)
            state.audioCount = i + 1;
    state.audioCurrent = state.domain == EDvdDomain::Title ? CurrentAudio() : 0;
    if (state.domain != EDvdDomain::Title)
        state.audioCount = state.audioCount ? 1 : 0;
    for (int i = 0; i < 32; ++i)
        if (dvdnav_spu_stream_to_lang(m_nav, static_cast<uint8_t>(i)) != 0xFFFF)
            state.subpictureCount = i + 1;
    int32_t angle = 1, angles = 1;
    if (dvdnav_get_angle_info(m_nav, &angle, &angles) == DVDNAV_STATUS_OK && angles > 0)
    {
        state.angleCount = angles;
        state.angleCurrent = angle;
    }
    if (const pci_t* pci = dvdnav_get_current_nav_pci(m_nav))
    {
        state.buttonCount = ButtonCount(*pci);
        int32_t button = 0;
        if (state.buttonCount && dvdnav_get_current_highlight(m_nav, &button) == DVDNAV_STATUS_OK)
            state.buttonCurrent = button;
    }
    return state;
}

int CDvdNavSession::CurrentAudio()
{
    // The stream the machine's register names, or, when the title lacks it,
    // the first the title has, as the machine plays it.
    if (m_audioRegister >= 0 && m_audioRegister < 8 &&
        dvdnav_get_audio_logical_stream(m_nav, static_cast<uint8_t>(m_audioRegister)) >= 0)
        return m_audioRegister;
    for (int i = 0; i < 8; ++i)
        if (dvdnav_get_audio_logical_stream(m_nav, static_cast<uint8_t>(i)) >= 0)
            return i;
    return 0;
}

SDvdVideoInfo CDvdNavSession::VideoInfo()
{
    SDvdVideoInfo info;
    if (!m_nav)
        return info;
    uint32_t width = 0, height = 0;
    if (dvdnav_get_video_resolution(m_nav, &width, &height) == DVDNAV_STATUS_OK && width && height)
    {
        info.width = static_cast<int>(width);
        info.height = static_cast<int>(height);
    }
    info.pal = info.height == 576 || info.height == 288;
    if (dvdnav_get_video_aspect(m_nav) == 3)
    {
        info.aspectX = 16;
        info.aspectY = 9;
    }
    return info;
}

#define DVDNAV_CALL(expr, withinTitle)                                                                                 \
    return Moved(m_nav && m_ended == EDvdEnd::None && (expr) == DVDNAV_STATUS_OK, withinTitle)

bool CDvdNavSession::PlayTitle(int title)
{
    return PlayChapterInTitle(title, 1);
}

// A title chosen after the machine stopped starts it anew: libdvdnav runs
// the first-play program, then plays there, whatever first play did.
bool CDvdNavSession::PlayChapterInTitle(int title, int chapter)
{
    const EDvdEnd ended = m_ended;
    if (ended != EDvdEnd::None && !Reset())
        return false;
    if (m_nav && dvdnav_part_play(m_nav, title, chapter) == DVDNAV_STATUS_OK)
        return Moved(true);
    m_ended = ended; // not started: a read would start the machine unasked
    return false;
}
bool CDvdNavSession::PlayAtTimeInTitle(int title, int64_t time)
{
    DVDNAV_CALL(dvdnav_time_play(m_nav, title, static_cast<uint64_t>(time)), false);
}
bool CDvdNavSession::PlayAtTime(int64_t time)
{
    DVDNAV_CALL(dvdnav_time_search(m_nav, static_cast<uint64_t>(time)), true);
}
// The chapter steps stay in the title: asked for by the user on a state
// since passed, the first has no chapter before it and the last none after
// it, where libdvdnav would go on to another chain.
bool CDvdNavSession::PlayPrevChapter()
{
    const SDvdState state = State();
    if (state.domain != EDvdDomain::Title || state.chapter <= 1)
        return false;
    DVDNAV_CALL(dvdnav_prev_pg_search(m_nav), true);
}
bool CDvdNavSession::PlayNextChapter()
{
    const SDvdState state = State();
    if (state.domain != EDvdDomain::Title || state.chapter >= ChapterCount(state.title))
        return false;
    DVDNAV_CALL(dvdnav_next_pg_search(m_nav), true);
}
bool CDvdNavSession::ReplayChapter()
{
    if (State().domain != EDvdDomain::Title)
        return false;
    DVDNAV_CALL(dvdnav_top_pg_search(m_nav), true);
}
bool CDvdNavSession::ReturnFromSubmenu()
{
    DVDNAV_CALL(dvdnav_go_up(m_nav), false);
}
bool CDvdNavSession::SelectAngle(int angle)
{
    return m_nav && m_ended == EDvdEnd::None && dvdnav_angle_change(m_nav, angle) == DVDNAV_STATUS_OK;
}
bool CDvdNavSession::Stop()
{
    DVDNAV_CALL(dvdnav_stop(m_nav), false);
}

bool CDvdNavSession::SetDefaultLanguage(EDvdLanguage which, const char (&code)[3])
{
    if (!m_nav)
        return false;
    char text[3] = {code[0], code[1], 0};
    std::memcpy(m_languages[static_cast<int>(which)], text, sizeof(text));
    switch (which)
    {
    case EDvdLanguage::Menu:
        return dvdnav_menu_language_select(m_nav, text) == DVDNAV_STATUS_OK;
    case EDvdLanguage::Audio:
        return dvdnav_audio_language_select(m_nav, text) == DVDNAV_STATUS_OK;
    case EDvdLanguage::Subpicture:
        return dvdnav_spu_language_select(m_nav, text) == DVDNAV_STATUS_OK;
    }
    return false;
}

bool CDvdNavSession::PlayChapter(int chapter)
{
    if (!m_nav || m_ended != EDvdEnd::None || !dvdnav_is_domain_vts(m_nav))
        return false;
    int32_t title = 0, part = 0;
    if (dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title <= 0)
        return false;
    return Moved(dvdnav_part_play(m_nav, title, chapter) == DVDNAV_STATUS_OK, true);
}

bool CDvdNavSession::ShowMenu(EDvdMenu menu)
{
    return m_ended != EDvdEnd::None ? RestartAtMenu(menu) : CallMenu(menu);
}

bool CDvdNavSession::CallMenu(EDvdMenu menu)
{
    DVDMenuID_t id = DVD_MENU_Root;
    switch (menu)
    {
    case EDvdMenu::Title:
        id = DVD_MENU_Title;
        break;
    case EDvdMenu::Root:
        id = DVD_MENU_Root;
        break;
    case EDvdMenu::Subpicture:
        id = DVD_MENU_Subpicture;
        break;
    case EDvdMenu::Audio:
        id = DVD_MENU_Audio;
        break;
    case EDvdMenu::Angle:
        id = DVD_MENU_Angle;
        break;
    case EDvdMenu::Chapter:
        id = DVD_MENU_Part;
        break;
    }
    return Moved(m_nav && dvdnav_menu_call(m_nav, id) == DVDNAV_STATUS_OK);
}

bool CDvdNavSession::Resume()
{
    // Escape resumes from a menu; in a title it would open the root menu.
    if (!m_nav || m_ended != EDvdEnd::None || dvdnav_is_domain_vts(m_nav))
        return false;
    return Moved(dvdnav_menu_call(m_nav, DVD_MENU_Escape) == DVDNAV_STATUS_OK);
}

bool CDvdNavSession::SelectRelativeButton(EDvdButtonMove move)
{
    pci_t* pci = CurrentButtons(m_nav, m_ended);
    if (!pci)
        return false;
    switch (move)
    {
    case EDvdButtonMove::Upper:
        return dvdnav_upper_button_select(m_nav, pci) == DVDNAV_STATUS_OK;
    case EDvdButtonMove::Lower:
        return dvdnav_lower_button_select(m_nav, pci) == DVDNAV_STATUS_OK;
    case EDvdButtonMove::Left:
        return dvdnav_left_button_select(m_nav, pci) == DVDNAV_STATUS_OK;
    case EDvdButtonMove::Right:
        return dvdnav_right_button_select(m_nav, pci) == DVDNAV_STATUS_OK;
    }
    return false;
}

bool CDvdNavSession::ActivateButton()
{
    pci_t* pci = CurrentButtons(m_nav, m_ended);
    return Moved(pci && pci->hli.hl_gi.hli_ss != 0 && dvdnav_button_activate(m_nav, pci) == DVDNAV_STATUS_OK);
}

bool CDvdNavSession::SelectButton(int button)
{
    pci_t* pci = CurrentButtons(m_nav, m_ended);
    return pci && pci->hli.hl_gi.hli_ss != 0 && dvdnav_button_select(m_nav, pci, button) == DVDNAV_STATUS_OK;
}

bool CDvdNavSession::SelectAndActivateButton(int button)
{
    pci_t* pci = CurrentButtons(m_nav, m_ended);
    return Moved(pci && pci->hli.hl_gi.hli_ss != 0 &&
                 dvdnav_button_select_and_activate(m_nav, pci, button) == DVDNAV_STATUS_OK);
}
