#include "engines/FFmpeg.h"

#include "engines/PictureConverter.h"
#include "engines/VideoPacer.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <SDL.h>

namespace {

constexpr double kDefaultFrameDuration = 1.0 / 25;
// Longest single sleep while waiting for a picture's time, so a stop request
// is noticed quickly.
constexpr int kMaxWaitStepMs = 10;

}  // namespace

int FFmpeg::VideoThread(void* pEngine)
{
    static_cast<FFmpeg*>(pEngine)->ShowVideo();
    return 0;
}

void FFmpeg::ShowVideo()
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return;
    PictureConverter converter;
    m_dClockFactor = av_q2d(m_pVideoStream->time_base) * 100;
    VideoPacer pacer(av_q2d(m_pVideoStream->time_base), GetFrameDuration());
    bool bDecoderDrained = false;

    while (!m_bStopVideo) {
        WaitForPrefill();
        AVPacket* packet = m_videoQueue.PeekFirst();
        if (!packet) {
            Trace(L"FFMPEG:VIDEO_NOFIRSTPACKET!!!");
            packet = m_videoQueue.PeekFirst();
        }
        bool bHasOverlay;
        {
            SdlMutexLock lock(m_videoQueue.GetMutex());
            bHasOverlay = m_pOverlay != nullptr;
        }
        if (!packet || !bHasOverlay) {
            // At the end of the input the decoder still holds the last pictures.
            if (!packet && bHasOverlay && !bDecoderDrained && m_nLastReadResult != 0) {
                DecodeAndShow(nullptr, frame, pacer, converter);
                bDecoderDrained = true;
            }
            SDL_Delay(1);
            continue;
        }

        if (bDecoderDrained) {
            avcodec_flush_buffers(m_pVideoCodecCtx);
            bDecoderDrained = false;
        }
        DecodeAndShow(packet, frame, pacer, converter);
        if (packet->pts > 0)
            m_videoQueue.SetClock(static_cast<int>(packet->pts * m_dClockFactor));
        m_videoQueue.RemoveFirst();
    }
    av_frame_free(&frame);
}

void FFmpeg::DecodeAndShow(const AVPacket* pPacket, AVFrame* pFrame, VideoPacer& pacer,
                           PictureConverter& converter)
{
    // A packet the decoder refuses is skipped like one that gives no picture.
    if (avcodec_send_packet(m_pVideoCodecCtx, pPacket) < 0)
        return;
    while (!m_bStopVideo && avcodec_receive_frame(m_pVideoCodecCtx, pFrame) == 0) {
        ShowPicture(pFrame, pacer, converter);
        av_frame_unref(pFrame);
    }
}

void FFmpeg::ShowPicture(const AVFrame* pFrame, VideoPacer& pacer, PictureConverter& converter)
{
    if (m_options.bPaced)
        WaitUntil(pacer.Schedule(pFrame->best_effort_timestamp, std::chrono::steady_clock::now()));
    if (m_bStopVideo)
        return;
    {
        SdlMutexLock lock(m_videoQueue.GetMutex());
        if (!m_pOverlay || !FitOverlayToPicture(pFrame->width, pFrame->height)
            || !converter.Convert(pFrame, m_pOverlay))
            return;
        SDL_Rect rect{0, 0, static_cast<Uint16>(m_nDisplayWidth), static_cast<Uint16>(m_nDisplayHeight)};
        SDL_DisplayYUVOverlay(m_pOverlay, &rect);
    }
    if (m_options.onPictureShown)
        m_options.onPictureShown({pFrame->best_effort_timestamp, av_q2d(m_pVideoStream->time_base),
                                  std::chrono::steady_clock::now(), pFrame->width, pFrame->height});
}

void FFmpeg::WaitUntil(std::chrono::steady_clock::time_point due)
{
    while (!m_bStopVideo) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            due - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return;
        SDL_Delay(static_cast<Uint32>(std::min<long long>(remaining.count(), kMaxWaitStepMs)));
    }
}

bool FFmpeg::FitOverlayToPicture(int nWidth, int nHeight)
{
    // The decoder changed the picture size in mid-stream: the overlay must
    // follow, or the converter would write past it.
    if (m_pOverlay->w == nWidth && m_pOverlay->h == nHeight)
        return true;
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(nWidth, nHeight, SDL_YV12_OVERLAY, m_pSurface);
    if (!overlay)
        return false;
    SDL_FreeYUVOverlay(m_pOverlay);
    m_pOverlay = overlay;
    m_nVideoWidth = nWidth;
    m_nVideoHeight = nHeight;
    return true;
}

double FFmpeg::GetFrameDuration() const
{
    const AVRational rate = av_guess_frame_rate(m_pFormatCtx, m_pVideoStream, nullptr);
    return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : kDefaultFrameDuration;
}

void FFmpeg::SetVideoWindowPosition(int nWidth, int nHeight)
{
    if (HasVideo() && m_videoQueue.GetMutex()) {
        SdlMutexLock lock(m_videoQueue.GetMutex());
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
        if (m_pSurface)
            m_pOverlay = SDL_CreateYUVOverlay(m_nVideoWidth, m_nVideoHeight, SDL_YV12_OVERLAY, m_pSurface);
    }
    CMedia::SetVideoWindowPosition(nWidth, nHeight);
}

HRESULT FFmpeg::GetNativeVideoSize(int* pWidth, int* pHeight)
{
    if (!HasVideo()) {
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
