#include "engines/FFmpeg.h"

#include "engines/PictureConverter.h"
#include "engines/VideoPacer.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
}
#include <SDL.h>

namespace
{

constexpr double kDefaultFrameDuration = 1.0 / 25;
// Longest single sleep while waiting for a picture's time, so a stop request
// is noticed quickly.
constexpr int kMaxWaitStepMs = 10;
// No picture was shown ahead of the stream's decoder.
constexpr int64_t kNothingShownAhead = AV_NOPTS_VALUE;
// The most decoding threads, however many cores the machine has: more add
// delay and memory, not speed, at the sizes video comes in.
constexpr int kMaxDecodingThreads = 16;

// A decoder of its own with the stream decoder's parameters and the given
// number of threads (frame and slice threads as FFmpeg chooses for the
// codec); null when it cannot be opened.
AVCodecContext* OpenDecoderLike(const AVCodecContext* pModel, int nThreads)
{
    AVCodecContext* context = avcodec_alloc_context3(pModel->codec);
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    bool bOpened = false;
    if (context && parameters && avcodec_parameters_from_context(parameters, pModel) >= 0 &&
        avcodec_parameters_to_context(context, parameters) >= 0)
    {
        context->pkt_timebase = pModel->pkt_timebase;
        context->thread_count = nThreads;
        bOpened = avcodec_open2(context, pModel->codec, nullptr) >= 0;
    }
    avcodec_parameters_free(&parameters);
    if (!bOpened)
        avcodec_free_context(&context);
    return context;
}

// Sends a packet, or with bDrain the end of the input after it (a null
// packet: only that), and takes the first picture out. 1: a picture is in
// pFrame; 0: the decoder took it and gave none yet; negative: the decoder
// refused it.
int DecodeForPicture(AVCodecContext* pDecoder, const AVPacket* pPacket, bool bDrain, AVFrame* pFrame)
{
    int result = pPacket ? avcodec_send_packet(pDecoder, pPacket) : 0;
    if (result >= 0 && bDrain)
        result = avcodec_send_packet(pDecoder, nullptr);
    // A decoder still holding pictures takes no packet: one of those answers.
    if (result < 0 && result != AVERROR(EAGAIN))
        return result;
    result = avcodec_receive_frame(pDecoder, pFrame);
    if (result == 0)
        return 1;
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

// Seconds on the stream's timeline; NaN for a packet without a time.
double PacketSeconds(const AVPacket* pPacket, double dSecondsPerTick)
{
    const int64_t time = pPacket->pts != AV_NOPTS_VALUE ? pPacket->pts : pPacket->dts;
    return time == AV_NOPTS_VALUE ? std::nan("") : static_cast<double>(time) * dSecondsPerTick;
}

} // namespace

// Tells from the video stream's first packets whether it gives pictures: a
// decoder of one thread, whose every answer belongs to the packet it was
// given (frame threads answer for a packet several packets later, and take
// the first ones without a word).
struct FFmpeg::Judge
{
    Judge(const AVCodecContext* pModel)
        : pDecoder(OpenDecoderLike(pModel, 1))
    {
    }
    ~Judge() { avcodec_free_context(&pDecoder); }
    Judge(const Judge&) = delete;
    Judge& operator=(const Judge&) = delete;

    // The next video packet of the stream. With bDecodeAll false, packets
    // before the first key frame only count: the stream's decoder shows
    // whatever they give. A picture stays in pFrame.
    PictureVerdict::Outcome Take(const AVPacket* pPacket, AVFrame* pFrame, double dSecondsPerTick, bool bDecodeAll)
    {
        ++nTaken;
        const bool bKeyFrame = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
        const double seconds = PacketSeconds(pPacket, dSecondsPerTick);
        if (!bDecodeAll && !bKeyFrame && !verdict.KeyFrameSeen())
            return verdict.PacketTaken(false, seconds, false);
        int result;
        if (bKeyFrame && !bKeyFrameDrained)
        {
            // A key frame decoded alone and drained at once gives its
            // picture without the frames reordering may put before it.
            bKeyFrameDrained = true;
            avcodec_flush_buffers(pDecoder);
            result = DecodeForPicture(pDecoder, pPacket, true, pFrame);
            // Drained, it takes no further packet until flushed.
            avcodec_flush_buffers(pDecoder);
        }
        else
        {
            result = DecodeForPicture(pDecoder, pPacket, false, pFrame);
        }
        return result > 0 ? verdict.PictureCame() : verdict.PacketTaken(bKeyFrame, seconds, result < 0);
    }

    // The input ended after the packets taken.
    PictureVerdict::Outcome Drain(AVFrame* pFrame)
    {
        return DecodeForPicture(pDecoder, nullptr, true, pFrame) > 0 ? verdict.PictureCame() : verdict.InputEnded();
    }

    AVCodecContext* pDecoder;
    PictureVerdict verdict;
    int nTaken = 0;
    bool bKeyFrameDrained = false;
};

int FFmpeg::VideoThread(void* pEngine)
{
    static_cast<FFmpeg*>(pEngine)->ShowVideo();
    return 0;
}

void FFmpeg::ComputeTiming()
{
    m_dSecondsPerTick = av_q2d(m_pVideoStream->time_base);
    m_dClockFactor = m_dSecondsPerTick * 100;
    const AVRational rate = av_guess_frame_rate(m_pFormatCtx, m_pVideoStream, nullptr);
    m_dFrameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : kDefaultFrameDuration;
}

void FFmpeg::ShowVideo()
{
    AVFrame* frame = av_frame_alloc();
    AVFrame* judgeFrame = av_frame_alloc();
    if (!frame || !judgeFrame)
    {
        SettleVerdict(PictureVerdict::Outcome::Undecided);
        m_bFirstJudgementDone = true;
        av_frame_free(&frame);
        av_frame_free(&judgeFrame);
        return;
    }
    VideoPacer pacer(m_dSecondsPerTick, m_dFrameDuration);
    int64_t shownAhead = kNothingShownAhead;
    auto judge = std::make_unique<Judge>(m_pVideoCodecCtx);
    // A stream that gives no picture: the constructor drops the video.
    if (!ShowFirstPictureEarly(*judge, frame, pacer, &shownAhead))
    {
        av_frame_free(&frame);
        av_frame_free(&judgeFrame);
        return;
    }
    UseDecodingThreads();
    // Not judged yet: the judge goes on with the packets it has not seen,
    // beside the stream's decoder, until a picture or a verdict.
    if (m_verdict != PictureVerdict::Outcome::Pending)
        judge.reset();
    const auto judged = [&](PictureVerdict::Outcome outcome) {
        if (outcome == PictureVerdict::Outcome::Pending)
            return false;
        judge.reset();
        if (SettleVerdict(outcome) != PictureVerdict::Outcome::NoPictures)
            return false;
        PostMessageW(m_hOwner, WM_FFMPEG_NOPICTURES, 0, static_cast<LPARAM>(m_nSerial));
        return true;
    };
    int nTaken = 0;
    bool bDecoderDrained = false;

    while (!m_bStopVideo)
    {
        WaitForPrefill(false, std::chrono::steady_clock::now() + kPrefillTimeout);
        const uint64_t nSeen = m_pReader->ProgressCount();
        AVPacket* packet = m_videoQueue.PeekFirst();
        if (!packet)
        {
            Trace(L"FFMPEG:VIDEO_NOFIRSTPACKET!!!");
            packet = m_videoQueue.PeekFirst();
        }
        // Without a surface (a window without a size) nothing is consumed:
        // picture and clock stand still.
        const bool bHasSurface = HasSurface();
        if (!packet || !bHasSurface)
        {
            // At the end of the input the decoder still holds the last
            // pictures. A passing read error (a network hiccup) is no end:
            // draining there would cost the pictures after it their references.
            if (!packet && bHasSurface && !bDecoderDrained && m_nLastReadResult == AVERROR_EOF)
            {
                const bool bPicture = DecodeAndShow(nullptr, frame, pacer, &shownAhead);
                bDecoderDrained = true;
                if (judge && judged(bPicture ? judge->verdict.PictureCame() : judge->Drain(judgeFrame)))
                    break;
            }
            m_pReader->WaitForProgress(nSeen, std::chrono::milliseconds(kMaxWaitStepMs));
            continue;
        }

        if (bDecoderDrained)
        {
            avcodec_flush_buffers(m_pVideoCodecCtx);
            bDecoderDrained = false;
        }
        if (judge && nTaken++ >= judge->nTaken)
            judge->Take(packet, judgeFrame, m_dSecondsPerTick, false);
        av_frame_unref(judgeFrame);
        const bool bPicture = DecodeAndShow(packet, frame, pacer, &shownAhead);
        if (judge && judged(bPicture ? judge->verdict.PictureCame() : judge->verdict.Get()))
            break;
        if (packet->pts > 0)
            m_videoQueue.SetClock(static_cast<int>(packet->pts * m_dClockFactor));
        m_videoQueue.RemoveFirst();
    }
    av_frame_free(&frame);
    av_frame_free(&judgeFrame);
}

void FFmpeg::UseDecodingThreads()
{
    // Opened only now, past the first picture: starting a dozen threads
    // costs milliseconds each under Wine.
    const int nThreads =
        m_options.nDecodingThreads > 0 ? m_options.nDecodingThreads : std::min(av_cpu_count(), kMaxDecodingThreads);
    if (nThreads <= 1 || m_bStopVideo)
        return;
    if (AVCodecContext* threaded = OpenDecoderLike(m_pVideoCodecCtx, nThreads))
    {
        avcodec_free_context(&m_pVideoCodecCtx);
        m_pVideoCodecCtx = threaded;
    }
}

bool FFmpeg::HasSurface()
{
    SdlMutexLock lock(m_videoQueue.GetMutex());
    return m_pSurface != nullptr;
}

bool FFmpeg::ShowFirstPictureEarly(Judge& judge, AVFrame* pFrame, VideoPacer& pacer, int64_t* pShownTimeStamp)
{
    const PictureVerdict::Outcome found = FindFirstPicture(judge, pFrame);
    const PictureVerdict::Outcome settled = found == PictureVerdict::Outcome::Pending ? found : SettleVerdict(found);
    // The reader's copies end here, judged or not.
    m_pReader->bProbing = false;
    m_probeQueue.Flush();
    m_bFirstJudgementDone = true;
    m_pReader->Notify();
    if (settled == PictureVerdict::Outcome::NoPictures)
    {
        // Also when the constructor no longer waits for it.
        PostMessageW(m_hOwner, WM_FFMPEG_NOPICTURES, 0, static_cast<LPARAM>(m_nSerial));
        return false;
    }
    if (found != PictureVerdict::Outcome::Pictures)
        return true;
    StartStep("first picture decoded");

    // Without a time stamp the stream decoder's copy could not be told apart.
    if (pFrame->best_effort_timestamp != AV_NOPTS_VALUE)
    {
        for (;;)
        {
            const uint64_t nSeen = m_pReader->ProgressCount();
            if (m_bStopVideo || (m_bWindowReady && HasSurface()))
                break;
            WaitForFirstPictureWake(nSeen);
        }
        ShowPicture(pFrame, pacer);
        *pShownTimeStamp = pFrame->best_effort_timestamp;
    }
    av_frame_unref(pFrame);
    return true;
}

PictureVerdict::Outcome FFmpeg::FindFirstPicture(Judge& judge, AVFrame* pFrame)
{
    // The stream's decoder gives its first picture only after the frames
    // that reordering may put before it (two more for H.264 with B-frames).
    // The judge's decoder drains the first key frame alone, which needs no
    // others and no prefill either: its packet is enough. It opens while the
    // reader fetches that packet, and decodes it while the constructor sets
    // the window up. When that gives no picture it goes on through the
    // packets the prefill brings, whose answers may also tell whether the
    // stream gives pictures at all.
    if (!judge.pDecoder)
        return judge.verdict.GaveUp();
    while (!m_bStopVideo && judge.verdict.Get() == PictureVerdict::Outcome::Pending &&
           judge.nTaken < FFmpegReader::kProbePackets)
    {
        const uint64_t nSeen = m_pReader->ProgressCount();
        AVPacket* packet = m_probeQueue.PeekFirst();
        if (!packet)
        {
            // A read fails after the last packet is queued: look once more.
            const int lastRead = m_nLastReadResult;
            if (lastRead != 0 && !(packet = m_probeQueue.PeekFirst()))
                return lastRead == AVERROR_EOF ? judge.Drain(pFrame) : judge.verdict.GaveUp();
            // The reader copies each packet before it queues it: with as
            // many queued, no further copy comes (one that failed).
            if (!packet && m_videoQueue.GetCount() >= FFmpegReader::kProbePackets)
                break;
            if (!packet)
            {
                WaitForFirstPictureWake(nSeen);
                continue;
            }
        }
        judge.Take(packet, pFrame, m_dSecondsPerTick, true);
        m_probeQueue.RemoveFirst();
    }
    return judge.verdict.Get();
}

PictureVerdict::Outcome FFmpeg::SettleVerdict(PictureVerdict::Outcome outcome)
{
    // The first to settle it wins.
    auto pending = PictureVerdict::Outcome::Pending;
    m_verdict.compare_exchange_strong(pending, outcome);
    m_pReader->Notify();
    return m_verdict;
}

// Until a wake, or a short while at most.
void FFmpeg::WaitForFirstPictureWake(uint64_t nSeen)
{
    m_pReader->WaitForProgress(nSeen, std::chrono::milliseconds(kMaxWaitStepMs));
}

void FFmpeg::WakeFirstPicture()
{
    m_pReader->Notify();
}

bool FFmpeg::DecodeAndShow(const AVPacket* pPacket, AVFrame* pFrame, VideoPacer& pacer, int64_t* pShownAhead)
{
    // A packet the decoder refuses is skipped like one that gives no picture.
    if (avcodec_send_packet(m_pVideoCodecCtx, pPacket) < 0)
        return false;
    bool bPicture = false;
    while (!m_bStopVideo && avcodec_receive_frame(m_pVideoCodecCtx, pFrame) == 0)
    {
        bPicture = true;
        // The decoder's own copy of the picture shown ahead, and any the
        // reordering puts before it, would step back in time.
        const int64_t timeStamp = pFrame->best_effort_timestamp;
        if (*pShownAhead == kNothingShownAhead || timeStamp == AV_NOPTS_VALUE || timeStamp > *pShownAhead)
        {
            *pShownAhead = kNothingShownAhead;
            ShowPicture(pFrame, pacer);
        }
        av_frame_unref(pFrame);
    }
    return bPicture;
}

void FFmpeg::ShowPicture(const AVFrame* pFrame, VideoPacer& pacer)
{
    auto due = std::chrono::steady_clock::now();
    if (m_options.bPaced)
    {
        due = pacer.Schedule(pFrame->best_effort_timestamp, due);
        WaitUntil(due);
    }
    if (m_bStopVideo)
        return;
    {
        SdlMutexLock lock(m_videoQueue.GetMutex());
        if (!DrawPicture(pFrame))
            return;
        if (m_pShownPicture)
        {
            av_frame_unref(m_pShownPicture);
            av_frame_ref(m_pShownPicture, pFrame);
        }
    }
    if (m_options.onPictureShown)
        m_options.onPictureShown({pFrame->best_effort_timestamp, m_dSecondsPerTick, due,
                                  std::chrono::steady_clock::now(), pFrame->width, pFrame->height});
}

bool FFmpeg::DrawPicture(const AVFrame* pFrame)
{
    if (!m_pSurface || !FitOverlayToPicture(pFrame->width, pFrame->height) ||
        !m_pConverter->Convert(pFrame, m_pOverlay))
        return false;
    SDL_Rect rect{0, 0, static_cast<Uint16>(m_nDisplayWidth), static_cast<Uint16>(m_nDisplayHeight)};
    SDL_DisplayYUVOverlay(m_pOverlay, &rect);
    return true;
}

void FFmpeg::WaitUntil(std::chrono::steady_clock::time_point due)
{
    while (!m_bStopVideo)
    {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return;
        SDL_Delay(static_cast<Uint32>(std::min<long long>(remaining.count(), kMaxWaitStepMs)));
    }
}

void FFmpeg::DrawBlack()
{
    if (!m_pSurface)
        return;
    SDL_FillRect(m_pSurface, nullptr, SDL_MapRGB(m_pSurface->format, 0, 0, 0));
    SDL_UpdateRect(m_pSurface, 0, 0, 0, 0);
}

bool FFmpeg::FitOverlayToPicture(int nWidth, int nHeight)
{
    // The first picture of a stream whose size probing could not tell, or a
    // size change in mid-stream: the overlay follows, or the converter would
    // write past it.
    const OverlaySize size = OverlaySizeFor(nWidth, nHeight);
    if (m_pOverlay && m_pOverlay->w == size.nWidth && m_pOverlay->h == size.nHeight)
        return true;
    SDL_Overlay* overlay = CreateBlackOverlay(size, m_pSurface);
    if (!overlay)
        return false;
    if (m_pOverlay)
        SDL_FreeYUVOverlay(m_pOverlay);
    m_pOverlay = overlay;
    m_nVideoWidth = nWidth;
    m_nVideoHeight = nHeight;
    return true;
}

void FFmpeg::SetVideoWindowPosition(int nWidth, int nHeight)
{
    if (HasVideo() && m_videoQueue.GetMutex())
    {
        SdlMutexLock lock(m_videoQueue.GetMutex());
        // The size the surface has already (the layout right after the
        // constructor's resize, a window moved): surface and overlay serve
        // as they are, and the picture stays.
        if (!m_pSurface || nWidth != m_nDisplayWidth || nHeight != m_nDisplayHeight)
        {
            m_nDisplayWidth = nWidth;
            m_nDisplayHeight = nHeight;
            if (m_pOverlay)
                SDL_FreeYUVOverlay(m_pOverlay);
            if (m_pSurface)
                SDL_FreeSurface(m_pSurface);
            m_pOverlay = nullptr;
            m_pSurface = nullptr;
            if (nWidth > 0 && nHeight > 0)
                m_pSurface = SDL_SetVideoMode(nWidth, nHeight, 0, SDL_HWSURFACE | SDL_NOFRAME);
        }
        // Without a size from probing, the first picture makes the overlay.
        if (m_pSurface && !m_pOverlay && m_nVideoWidth > 0 && m_nVideoHeight > 0)
            m_pOverlay = CreateBlackOverlay(OverlaySizeFor(m_nVideoWidth, m_nVideoHeight), m_pSurface);
        // The window still shows whatever was there before, the last media's
        // picture say, until this media's first picture.
        if (!m_pShownPicture || !m_pShownPicture->data[0])
            DrawBlack();
        if (m_pSurface)
            WakeFirstPicture();
    }
    CMedia::SetVideoWindowPosition(nWidth, nHeight);
}

void FFmpeg::RepaintVideo()
{
    if (!HasVideo() || !m_videoQueue.GetMutex())
        return;
    // The overlay may be a new one from a resize: the picture goes in again.
    SdlMutexLock lock(m_videoQueue.GetMutex());
    if (m_pShownPicture && m_pShownPicture->data[0])
        DrawPicture(m_pShownPicture);
    else
        DrawBlack();
}

HRESULT FFmpeg::GetNativeVideoSize(int* pWidth, int* pHeight)
{
    if (!HasVideo())
    {
        *pWidth = *pHeight = 0;
        return S_FALSE;
    }
    *pWidth = m_nVideoWidth;
    *pHeight = m_nVideoHeight;
    return S_OK;
}

void FFmpeg::GetDestinationVideoSize(int* pWidth, int* pHeight)
{
    GetNativeVideoSize(pWidth, pHeight);
}
