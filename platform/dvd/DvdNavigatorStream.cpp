#include "platform/dvd/DvdNavigator.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <dvdevcod.h>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace
{

constexpr REFERENCE_TIME kLatency = 2000000; // 200 ms of head start after a jump
constexpr int64_t kBackwardStep = 45000;     // 0.5 s of the disc per picture backwards

REFERENCE_TIME Ticks90kToReference(int64_t ticks)
{
    return ticks * 1000 / 9;
}

static_assert(CDvdTimeline::kNoTime == AV_NOPTS_VALUE, "the decoders and the time line mean the same by no time");

} // namespace

void CDvdNavigator::StartStreaming()
{
    m_videoPin->Active();
    m_audioPin->Active();
    m_quit = false;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { StreamLoop(); });
}

void CDvdNavigator::StopStreaming()
{
    m_quit = true;
    m_wake.notify_all();
    // Decommitting frees a thread waiting for a buffer; the renderers were
    // stopped before us, which frees one waiting in Receive.
    m_videoPin->Inactive();
    m_audioPin->Inactive();
    if (m_thread.joinable())
        m_thread.join();
}

REFERENCE_TIME CDvdNavigator::StreamTimeNow()
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_state == State_Running && m_clock)
    {
        REFERENCE_TIME now = 0;
        m_clock->GetTime(&now);
        return now - m_start;
    }
    return m_state == State_Paused ? m_pausedAt : 0;
}

REFERENCE_TIME CDvdNavigator::SampleTime(int64_t pts)
{
    return m_sampleClock.Time(pts, m_rate, StreamTimeNow(), m_lastVideoEnd);
}

void CDvdNavigator::ResetStreams()
{
    if (m_videoDecoder)
        m_videoDecoder->Reset();
    if (m_audioDecoder)
        m_audioDecoder->Reset();
    if (m_subpictureDecoder)
        m_subpictureDecoder->Reset();
    m_haveOverlay = false;
    DropReadAhead();
    m_soundPlaced = false;
    m_lastPicturePts = -1;
    m_sampleClock.Reset();
    m_discontinuity = true;
}

void CDvdNavigator::DropReadAhead()
{
    // What was read ahead belongs to the old position. Both time lines go on
    // from where reading was, so sound and pictures keep one clock.
    m_ahead.clear();
    m_aheadHeld = false;
    m_playTimeline = m_readTimeline;
    m_readTimeline.Restart();
    m_playTimeline.Restart();
}

void CDvdNavigator::StreamLoop()
{
    m_videoDecoder = std::make_unique<CDvdVideoDecoder>();
    m_audioDecoder = std::make_unique<CDvdAudioDecoder>();
    m_subpictureDecoder = std::make_unique<CDvdSubpictureDecoder>();
    m_composer = std::make_unique<CDvdPictureComposer>(m_video.width, m_video.height);
    uint64_t generation = m_generation;
    ResetStreams();

    while (!m_quit)
    {
        RunCommands(generation, true);
        if (m_rate < 0 && m_backwardStepDue)
        {
            // Backwards: step the reading position back and show the first
            // picture found there; a move the user asked for meanwhile runs
            // first and stands.
            m_backwardStepDue = false;
            if (generation == m_generation && !m_commandsWaiting)
            {
                const SDvdState state = m_session->State();
                const int64_t step = static_cast<int64_t>(kBackwardStep * -m_rate);
                if (state.domain != EDvdDomain::Title || state.time <= step)
                {
                    ChangeRate(1.0); // the start of the title plays on forwards
                }
                else
                {
                    m_session->PlayAtTime(state.time - step);
                    m_videoDecoder->Reset();
                    DropReadAhead();
                }
            }
        }
        ReadAhead(generation);
        if (m_ahead.empty())
        {
            // A command came, or streaming ends, or nothing could be read:
            // wait a little rather than spin.
            if (!m_commandsWaiting && !m_quit && generation == m_generation)
            {
                std::unique_lock<std::mutex> lock(m_wakeLock);
                m_wake.wait_for(lock, std::chrono::milliseconds(10));
            }
            continue;
        }
        const std::unique_ptr<SReadAhead> item = std::move(m_ahead.front());
        m_ahead.pop_front();
        if (m_ahead.empty())
            m_aheadHeld = false; // a still, a stop or a jump of the disc had its turn
        Process(*item, generation);
    }
    m_ahead.clear();
    m_composer.reset();
    m_subpictureDecoder.reset();
    m_audioDecoder.reset();
    m_videoDecoder.reset();
}

void CDvdNavigator::RunCommands(uint64_t& generation, bool movesToo)
{
    for (;;)
    {
        SCommand command;
        {
            std::lock_guard<std::mutex> lock(m_jumpLock);
            if (m_commands.empty())
            {
                m_commandsWaiting = false;
                break;
            }
            if (!movesToo && m_commands.front().kind != ECommand::Setting)
                return;
            command = std::move(m_commands.front());
            m_commands.pop_front();
        }
        if (command.kind == ECommand::TimeSearch)
            ReachCell();
        const uint64_t starts = m_session->Starts();
        // A seek that would read where the disc no longer is does not run.
        if (command.kind != ECommand::TimeSearch || m_session->IsCellReached())
            command.run(*m_session);
        if (m_session->Starts() != starts && command.generation)
            m_startGeneration = command.generation;
        m_session->Publish();
        m_commandsDone = command.number;
        if (command.kind == ECommand::Setting)
            m_redraw = true; // a button chosen shows on a still
        else if (command.generation != generation)
        {
            generation = command.generation;
            ResetStreams();
        }
    }
    if (!movesToo)
        return;
    // Caught up with the queue: a move queued meanwhile bumped the
    // generation and waits in it.
    std::lock_guard<std::mutex> lock(m_jumpLock);
    if (m_commands.empty() && generation != m_generation)
    {
        generation = m_generation;
        ResetStreams();
    }
}

void CDvdNavigator::ReachCell()
{
    // After a start anew or a move to another title set, libdvdnav opens the
    // position's video file only as it reads on; first play and the
    // machine's steps give a few blocks before that. A disc that stops
    // meanwhile has nothing to seek in.
    SDvdBlock block;
    SDvdState state;
    for (int read = 0; read < 64 && !m_quit && !m_session->IsCellReached() && m_session->Ended() == EDvdEnd::None;
         ++read)
    {
        if (!m_session->ReadBlock(block, state, [this] { return m_quit.load(); }))
            break;
    }
}

// A disc carries its sound up to a second behind the pictures it goes with,
// and a picture waits in the video renderer until its time: sound decoded
// only when the pictures before it have been shown comes too late for the
// audio renderer, which cuts it. So reading runs ahead of the pictures and
// sound is decoded as it is read; everything else waits its turn.
void CDvdNavigator::ReadAhead(uint64_t generation)
{
    while (!m_quit && generation == m_generation && !m_aheadHeld && !m_commandsWaiting &&
           (m_ahead.empty() || WantsSoundAhead()))
    {
        auto item = std::make_unique<SReadAhead>();
        // Only this thread drives the disc: a move queued during the read
        // has not run, and the block is the old position's.
        item->failed = !m_session->ReadBlock(item->block, item->state, [this] { return m_quit || m_commandsWaiting; });
        if (generation != m_generation)
            break;
        Accept(std::move(item), generation);
    }
}

void CDvdNavigator::Accept(std::unique_ptr<SReadAhead> item, uint64_t generation)
{
    if (item->failed)
        m_aheadHeld = true;
    else
        switch (item->block.kind)
        {
        case SDvdBlock::Kind::Data:
            item->packetCount = SplitDvdPack(item->block.data, item->block.length, item->packets,
                                             static_cast<int>(std::size(item->packets)));
            m_readTimeline.Pack(item->packets, item->packetCount);
            DecodeSound(*item, generation);
            break;
        case SDvdBlock::Kind::Navigation:
            m_readTimeline.Navigation(item->block.vobuStart, item->block.vobuEnd);
            break;
        case SDvdBlock::Kind::Still: // the disc gives nothing more until it ends
        case SDvdBlock::Kind::Stop:
        case SDvdBlock::Kind::Flush: // the time line starts again with it
        case SDvdBlock::Kind::Wait:  // the disc's commands run once what was read is shown
            m_aheadHeld = true;
            break;
        default:
            break;
        }
    m_ahead.push_back(std::move(item));
}

bool CDvdNavigator::WantsSoundAhead()
{
    SDvdSoundAhead ahead;
    ahead.blocksAhead = m_ahead.size();
    ahead.soundChosen = m_soundChosen;
    ahead.soundPlays = m_rate == 1.0 && m_audioPin->IsConnected();
    ahead.soundPlaced = m_soundPlaced;
    ahead.lastSoundEnd = m_lastSoundEnd;
    ahead.now = StreamTimeNow();
    return ::WantsSoundAhead(ahead);
}

void CDvdNavigator::DecodeSound(const SReadAhead& item, uint64_t generation)
{
    const SDvdState& state = item.state;
    const int logical =
        m_audioChoice >= 0 && state.domain == EDvdDomain::Title ? m_audioChoice.load() : state.audioCurrent;
    SDvdPacket::Kind kind = SDvdPacket::Kind::Video;
    int physical = -1;
    m_soundChosen = m_session->AudioStream(logical, kind, physical);
    if (!m_soundChosen || !m_audioPin->IsConnected() || m_rate != 1.0)
        return;
    for (int i = 0; i < item.packetCount && generation == m_generation; ++i)
    {
        const SDvdPacket& p = item.packets[i];
        if (p.kind == kind && p.number == physical)
            m_audioDecoder->Decode(
                p.kind, p.data, p.size, m_readTimeline.Stamp(p),
                [&](const int16_t* pcm, int frames, int64_t t) { DeliverPcm(pcm, frames, t, generation); });
    }
}

void CDvdNavigator::Process(const SReadAhead& item, uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(m_processedLock);
        m_processed = item.state;
        m_processedGeneration = generation;
    }
    if (item.failed)
    {
        Notify(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
        ReportChanges(item.state);
        EndOfPlayback(generation);
        return;
    }
    const SDvdBlock& block = item.block;
    switch (block.kind)
    {
    case SDvdBlock::Kind::Data:
        ProcessPack(item, generation);
        break;
    case SDvdBlock::Kind::Navigation:
        m_playTimeline.Navigation(block.vobuStart, block.vobuEnd);
        ReportChanges(item.state);
        break;
    case SDvdBlock::Kind::Still:
        ReportChanges(item.state);
        HoldStill(block.stillSeconds, generation);
        break;
    case SDvdBlock::Kind::Stop:
        ReportChanges(item.state);
        EndOfPlayback(generation);
        break;
    case SDvdBlock::Kind::Flush:
        ResetStreams();
        break;
    case SDvdBlock::Kind::ColourTable:
        m_subpictureDecoder->SetColourTable(block.colourTable);
        break;
    case SDvdBlock::Kind::Highlight:
        m_redraw = true;
        break;
    case SDvdBlock::Kind::Wait:
        // The pictures the decoder holds back for reordering go out too: the
        // disc's commands run at the next read, once all before them is shown.
        m_videoDecoder->Drain([&](const AVFrame& frame, int64_t pts) {
            m_composer->SetPicture(frame);
            DeliverPicture(pts, generation, false);
        });
        ReportChanges(item.state);
        break;
    case SDvdBlock::Kind::Other:
        ReportChanges(item.state);
        break;
    }
}

void CDvdNavigator::ProcessPack(const SReadAhead& item, uint64_t generation)
{
    const int spuLogical = m_subpictureChoice >= 0 ? m_subpictureChoice.load() : item.state.subpictureCurrent;
    const int spuPhysical = m_session->SubpictureStream(spuLogical);
    m_playTimeline.Pack(item.packets, item.packetCount);

    for (int i = 0; i < item.packetCount && generation == m_generation; ++i)
    {
        const SDvdPacket& p = item.packets[i];
        const int64_t pts = m_playTimeline.Stamp(p);
        switch (p.kind)
        {
        case SDvdPacket::Kind::Video:
            m_videoDecoder->Decode(p.data, p.size, pts, [&](const AVFrame& frame, int64_t framePts) {
                m_composer->SetPicture(frame);
                DeliverPicture(framePts, generation, false);
            });
            break;
        case SDvdPacket::Kind::Subpicture:
            if (p.number == spuPhysical || (spuPhysical < 0 && p.number == 0))
                m_subpictureDecoder->Decode(p.data, p.size, pts, [&](SDvdOverlay&& overlay) {
                    m_overlay = std::move(overlay);
                    m_haveOverlay = !m_overlay.codes.empty();
                    m_redraw = true;
                });
            break;
        default:
            break; // sound went out as it was read
        }
    }
}

void CDvdNavigator::DeliverPicture(int64_t pts, uint64_t generation, bool still)
{
    const int64_t frameTicks = m_video.pal ? 3600 : 3003;
    if (pts == AV_NOPTS_VALUE)
        pts = m_lastPicturePts >= 0 ? m_lastPicturePts + frameTicks : 0;
    m_lastPicturePts = pts;

    // The overlay shows when subpictures are on, or when the disc forces it
    // (menus); it ends at its own end time.
    SDvdHighlight highlight;
    m_session->CurrentHighlight(highlight, false);
    const bool showOverlay = m_haveOverlay && (m_subpictureOn || m_overlay.forced || highlight.active) &&
                             pts >= m_overlay.pts - frameTicks && pts < m_overlay.end;
    m_composer->Compose(showOverlay ? &m_overlay : nullptr, highlight, m_subpictureDecoder->RgbTable());
    m_redraw = false;

    // A still picture is due now: queued behind earlier ones it would wait
    // for a clock that hardly moves while the graph keeps being paused.
    REFERENCE_TIME start;
    if (still)
        start = StreamTimeNow();
    else if (m_rate < 0)
        start = m_sampleClock.IsAnchored() ? m_lastVideoEnd : StreamTimeNow() + kLatency;
    else
        start = SampleTime(pts);
    const REFERENCE_TIME duration = Ticks90kToReference(frameTicks);
    if (m_rate < 0)
    {
        m_sampleClock.Anchor(); // backwards pictures follow each other at the picture rate
        m_backwardStepDue = true;
    }
    std::lock_guard<std::mutex> lock(m_deliverLock);
    if (generation != m_generation)
        return;
    m_videoPin->Deliver(m_composer->Image().data(), m_composer->ImageSize(), start, start + duration, m_discontinuity);
    m_discontinuity = false;
    m_shownGeneration = generation;
    m_lastVideoEnd = start + duration;
}

void CDvdNavigator::DeliverPcm(const int16_t* samples, int frames, int64_t pts, uint64_t generation)
{
    if (pts == AV_NOPTS_VALUE)
        return; // nothing to place it by yet: the decoder times every frame after the first stamped one
    const REFERENCE_TIME start = SampleTime(pts);
    const REFERENCE_TIME stop = start + static_cast<REFERENCE_TIME>(frames) * 10000000 / CDvdAudioDecoder::kRate;
    std::lock_guard<std::mutex> lock(m_deliverLock);
    if (generation != m_generation)
        return;
    m_audioPin->Deliver(reinterpret_cast<const BYTE*>(samples), frames * CDvdAudioDecoder::kChannels * 2, start, stop,
                        false);
    m_soundPlaced = true;
    m_lastSoundEnd = stop;
}

void CDvdNavigator::HoldStill(int seconds, uint64_t generation)
{
    m_inStill = true;
    // Show the last picture: the decoder still holds it for reordering.
    m_videoDecoder->Drain([&](const AVFrame& frame, int64_t pts) {
        m_composer->SetPicture(frame);
        DeliverPicture(pts, generation, true);
    });
    if (m_composer->HasPicture())
        DeliverPicture(m_lastPicturePts, generation, true);
    Notify(EC_DVD_STILL_ON, seconds == 255 ? TRUE : FALSE, seconds == 255 ? 0 : seconds);

    // The picture goes out again now and then: a renderer that is paused
    // meanwhile wants a sample to finish pausing with.
    const auto refresh = std::chrono::milliseconds(250);
    auto lastShown = std::chrono::steady_clock::now();
    const auto until = lastShown + std::chrono::seconds(seconds == 255 ? 0 : seconds);
    while (!m_quit && generation == m_generation)
    {
        RunCommands(generation, false); // a button chosen, say
        if ((m_redraw || std::chrono::steady_clock::now() - lastShown >= refresh) && m_composer->HasPicture())
        {
            ReportChanges(m_session->State());
            DeliverPicture(m_lastPicturePts, generation, true);
            lastShown = std::chrono::steady_clock::now();
        }
        std::unique_lock<std::mutex> lock(m_wakeLock);
        if (seconds != 255 && std::chrono::steady_clock::now() >= until)
        {
            lock.unlock();
            // Not past a still of a position the user has just moved to.
            if (generation == m_generation && !m_commandsWaiting)
                m_session->SkipStill();
            break;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_inStill = false;
    Notify(EC_DVD_STILL_OFF, 0, 0);
}

void CDvdNavigator::EndOfPlayback(uint64_t generation)
{
    m_videoDecoder->Drain([&](const AVFrame& frame, int64_t pts) {
        m_composer->SetPicture(frame);
        DeliverPicture(pts, generation, false);
    });
    {
        std::lock_guard<std::mutex> lock(m_deliverLock);
        if (generation == m_generation)
            m_videoPin->DeliverEndOfStream();
    }
    // A sound renderer may hold the end of stream until its buffer has played
    // out; Wine's holds it for as long as the graph runs when its last write
    // ended near the end of its buffer, and a jump's flush then waits for it.
    // Sent after the sound has played and a flush, it returns at once.
    if (m_soundPlaced)
    {
        const REFERENCE_TIME playedOut = SoundPlayedOutAt(m_lastSoundEnd, StreamTimeNow());
        std::unique_lock<std::mutex> lock(m_wakeLock);
        while (!m_quit && generation == m_generation && StreamTimeNow() < playedOut)
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
    }
    {
        std::lock_guard<std::mutex> lock(m_deliverLock);
        if (generation == m_generation)
        {
            m_audioPin->DeliverBeginFlush();
            m_audioPin->DeliverEndFlush();
            m_audioPin->DeliverEndOfStream();
        }
    }
    Notify(EC_DVD_PLAYBACK_STOPPED, DVD_PB_STOPPED_Other, 0);
    // Wait for a jump (a title or menu chosen again) or the end of streaming.
    while (!m_quit && generation == m_generation)
    {
        RunCommands(generation, false);
        std::unique_lock<std::mutex> lock(m_wakeLock);
        if (!m_quit && generation == m_generation && !m_commandsWaiting)
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
    }
    m_reportedAny = false;
}

void CDvdNavigator::ReportChanges(const SDvdState& state)
{
    const SDvdState& old = m_reported;
    const bool all = !m_reportedAny;
    if (all || state.domain != old.domain)
    {
        DVD_DOMAIN domain = DVD_DOMAIN_Stop;
        switch (state.domain)
        {
        case EDvdDomain::FirstPlay:
            domain = DVD_DOMAIN_FirstPlay;
            break;
        case EDvdDomain::VideoManagerMenu:
            domain = DVD_DOMAIN_VideoManagerMenu;
            break;
        case EDvdDomain::TitleSetMenu:
            domain = DVD_DOMAIN_VideoTitleSetMenu;
            break;
        case EDvdDomain::Title:
            domain = DVD_DOMAIN_Title;
            break;
        case EDvdDomain::Stop:
            domain = DVD_DOMAIN_Stop;
            break;
        }
        Notify(EC_DVD_DOMAIN_CHANGE, domain, 0);
    }
    if (state.domain == EDvdDomain::Title && (all || state.title != old.title || old.domain != state.domain))
        Notify(EC_DVD_TITLE_CHANGE, state.title, 0);
    if (state.domain == EDvdDomain::Title && (all || state.chapter != old.chapter || state.title != old.title))
        Notify(EC_DVD_CHAPTER_START, state.chapter, 0);
    if (all || state.audioCurrent != old.audioCurrent || state.audioCount != old.audioCount)
        Notify(EC_DVD_AUDIO_STREAM_CHANGE, m_audioChoice >= 0 ? m_audioChoice.load() : state.audioCurrent, 0);
    if (all || state.subpictureCurrent != old.subpictureCurrent || state.subpictureCount != old.subpictureCount)
        Notify(EC_DVD_SUBPICTURE_STREAM_CHANGE,
               m_subpictureChoice >= 0 ? m_subpictureChoice.load() : state.subpictureCurrent,
               m_subpictureOn ? TRUE : FALSE);
    if (all || state.angleCount != old.angleCount || state.angleCurrent != old.angleCurrent)
        Notify(EC_DVD_ANGLE_CHANGE, state.angleCount, state.angleCurrent);
    if (all || state.buttonCount != old.buttonCount || state.buttonCurrent != old.buttonCurrent)
        Notify(EC_DVD_BUTTON_CHANGE, state.buttonCount, state.buttonCurrent);
    if (all || state.prohibited != old.prohibited)
        Notify(EC_DVD_VALID_UOPS_CHANGE, static_cast<LONG_PTR>(state.prohibited), 0);
    const int64_t second = state.time / 90000;
    if (m_timeEvents && state.domain == EDvdDomain::Title && second != m_reportedSecond)
    {
        DVD_HMSF_TIMECODE tc{};
        tc.bHours = static_cast<BYTE>(second / 3600);
        tc.bMinutes = static_cast<BYTE>((second / 60) % 60);
        tc.bSeconds = static_cast<BYTE>(second % 60);
        ULONG packed = 0;
        static_assert(sizeof(tc) == sizeof(packed), "a time code is four bytes");
        memcpy(&packed, &tc, sizeof(packed));
        Notify(EC_DVD_CURRENT_HMSF_TIME, static_cast<LONG_PTR>(packed),
               state.pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps);
        m_reportedSecond = second;
    }
    m_reported = state;
    m_reportedAny = true;
}
