#include "engines/FFmpeg.h"

#include "engines/FFmpegOpenError.h"
#include "engines/FFmpegOpener.h"
#include "engines/PictureConverter.h"

#include <climits>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <SDL.h>

namespace
{

// Packets per present stream below which the reader starts reading, and up
// to which it goes on.
constexpr int kRefillThreshold = 20;
constexpr int kRefillTarget = 40;

// A prefill that takes longer starts with what it has.
constexpr auto kPrefillTimeout = std::chrono::seconds(3);
// A verdict on the video stream's pictures that takes longer (a decoder far
// slower than the stream, a source that stalls) leaves it video.
constexpr auto kVerdictTimeout = std::chrono::seconds(3);

// The first decoder judges only the packets the reader reads before anything
// takes them out.
static_assert(PictureVerdict::kMaxPacketsTaken <= kRefillTarget);

// A thread of its own for the engine, or none when the system has no room
// for one. SDL's threads would do, but SDL waits until a new thread runs,
// which takes milliseconds under Wine for each.
std::thread StartThread(int (*pFunction)(void*), FFmpeg* pEngine)
{
    try
    {
        return std::thread(pFunction, pEngine);
    }
    catch (const std::system_error&)
    {
        return std::thread();
    }
}

} // namespace

FFmpeg::FFmpeg(CDebugDlg* pDebugDlg, HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, CString strTitle,
               CString strPath, COLORREF /*crBackground*/, HICON hIcon, RECT rcClient, RECT rcVideoArea,
               const FFmpegOptions& options)
    : CMedia(hInstance, hOwner, pSettings, rcVideoArea, strTitle, hIcon),
      m_options(options)
{
    m_pDebugDlg = pDebugDlg;
    Trace(L"FFMPEG Init");
    Trace(L"FFMPEG Filename:" + strPath);
    avformat_network_init();

    CreateVideoWindow();

    m_strPath = strPath;
    const int result = OpenMedia();
    if (result != 0)
    {
        CloseInput();
        TraceOpenError(result);
        return;
    }
    m_bOpened = true;
    StartStep("open handed over");

    // The threads start before SDL and the window's set-up: the first packet
    // is read and its picture decoded meanwhile. The video thread first, so
    // its decoder opens while the reader starts.
    if (HasVideo())
    {
        m_hFirstPictureWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_videoThread = StartThread(VideoThread, this);
    }
    m_demuxThread = StartThread(DemuxThread, this);
    StartStep("threads started");

    // Only media that opened starts SDL: starting and ending it costs far
    // more than a file that is gone, of which a list may name thousands.
    char windowId[64];
    snprintf(windowId, sizeof windowId, "SDL_WINDOWID=%lld",
             static_cast<long long>(reinterpret_cast<INT_PTR>(GetVideoWindow())));
    SDL_putenv(windowId);
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO);
    m_bSdlStarted = true;
    StartStep("SDL started");

    // The window is set up while the prefill goes on, so the first picture
    // need not wait for it.
    if (m_nReaderVideoStream >= 0)
        SetUpVideoWindow(rcClient);
    WaitForPrefill();
    StartStep("prefill done");

    // A video stream that gives no picture is no video: the input plays as
    // sound alone, or does not open.
    if (m_videoThread.joinable() && AwaitPictureVerdict() == PictureVerdict::Outcome::NoPictures)
    {
        DropVideo();
        if (!HasAudio())
        {
            StopThreads();
            CloseInput();
            m_bOpened = false;
            TraceOpenError(AVERROR_INVALIDDATA);
        }
    }
}

void FFmpeg::SetUpVideoWindow(const RECT& rcClient)
{
    RefreshSourceVideoSize();
    if (HWND hVideoWnd = GetVideoWindow())
    {
        SetVideoWindowPosition(rcClient.right - rcClient.left, rcClient.bottom - rcClient.top);
        ShowWindow(hVideoWnd, SW_SHOW);
        UpdateWindow(hVideoWnd);
    }
    UpdateVideoLayout(-1, -1);
    SDL_WM_SetCaption((m_strTitle + L" - SDL").ToCodePage(CP_ACP).c_str(), nullptr);
    m_bWindowReady = true;
    WakeFirstPicture();
    StartStep("video window set up");
}

void FFmpeg::StartStep(const char* pszStep) const
{
    if (m_options.onStartStep)
        m_options.onStartStep(pszStep);
}

FFmpeg::~FFmpeg()
{
    StopThreads();
    if (m_hFirstPictureWake)
        CloseHandle(m_hFirstPictureWake);
    m_audioQueue.Flush();
    m_videoQueue.Flush();
    m_probeQueue.Flush();
    avcodec_free_context(&m_pVideoCodecCtx);
    CloseInput();
    av_frame_free(&m_pShownPicture);
    if (m_pOverlay)
        SDL_FreeYUVOverlay(m_pOverlay);
    if (m_pSurface)
        SDL_FreeSurface(m_pSurface);
    if (m_bSdlStarted)
        SDL_Quit();
    avformat_network_deinit();
}

// Opens and probes the media; 0 when it holds a picture or a sound to play.
int FFmpeg::OpenMedia()
{
    // FFmpeg takes file names in UTF-8, so every path Windows can hold opens.
    const int result = FFmpegOpener::Open(m_strPath.ToUtf8(), m_options, &m_pOpener, &m_pFormatCtx);
    if (result < 0)
        return result;
    ChooseStreams();
    m_nReaderVideoStream = m_nVideoStream.load();
    m_nReaderAudioStream = m_nAudioStream;
    // The decoder opens before the reader starts, so nothing reads the
    // stream's parameters while the reader may rewrite them.
    if (HasVideo())
        OpenVideoDecoder();
    // A text file that some demuxer took for subtitles, a list of nothing, a
    // video whose decoder does not open: no media.
    if (m_nVideoStream < 0 && m_nAudioStream < 0)
        return AVERROR_INVALIDDATA;
    return 0;
}

void FFmpeg::OpenVideoDecoder()
{
    m_pVideoCodecCtx = OpenStreamDecoder(m_nVideoStream);
    if (!m_pVideoCodecCtx)
        return;
    m_nVideoWidth = m_pVideoCodecCtx->width;
    m_nVideoHeight = m_pVideoCodecCtx->height;
    ComputeTiming();
    m_pShownPicture = av_frame_alloc();
    m_pConverter = std::make_unique<PictureConverter>();
    StartStep("decoder opened");
}

void FFmpeg::StopThreads()
{
    // Both flags first: the video thread may be waiting for packets that a
    // reader blocked on a dead connection will never deliver.
    m_bStopVideo = true;
    m_bStopDemux = true;
    WakeFirstPicture();
    if (m_pOpener)
        m_pOpener->RequestStop();
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_demuxThread.joinable())
        m_demuxThread.join();
}

void FFmpeg::CloseInput()
{
    avformat_close_input(&m_pFormatCtx);
}

void FFmpeg::TraceOpenError(int nResult)
{
    const FFmpegOpenError error = DescribeOpenError(nResult);
    CString line;
    line.Format(L"FFMPEG:Error opening file::Code:%i,Message:", error.nCode);
    Trace(line + error.pszText);
}

void FFmpeg::ChooseStreams()
{
    for (unsigned i = 0; i < m_pFormatCtx->nb_streams; ++i)
    {
        AVStream* stream = m_pFormatCtx->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // A cover picture comes as a video stream of one packet: it is not
        // the video, and waiting for more of its packets would read the
        // whole file. Nor is a stream this build has no decoder for: the
        // input then plays as sound alone, or not at all.
        if (type == AVMEDIA_TYPE_VIDEO && m_nVideoStream < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            avcodec_find_decoder(stream->codecpar->codec_id))
        {
            m_nVideoStream = static_cast<int>(i);
            m_pVideoStream = stream;
        }
        else if (type == AVMEDIA_TYPE_AUDIO && m_nAudioStream < 0)
        {
            m_nAudioStream = static_cast<int>(i);
            m_pAudioStream = stream;
        }
    }
}

AVCodecContext* FFmpeg::OpenStreamDecoder(std::atomic<int>& nStreamIndex)
{
    const AVStream* stream = m_pFormatCtx->streams[nStreamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (context && avcodec_parameters_to_context(context, stream->codecpar) >= 0)
    {
        context->pkt_timebase = stream->time_base;
        if (avcodec_open2(context, codec, nullptr) >= 0)
            return context;
    }
    avcodec_free_context(&context);
    nStreamIndex = -1;
    return nullptr;
}

void FFmpeg::WaitForPrefill()
{
    const bool hasVideo = HasVideo();
    const bool hasAudio = HasAudio();
    const auto deadline = std::chrono::steady_clock::now() + kPrefillTimeout;
    while (!m_bStopDemux && !m_bStopVideo && m_nLastReadResult == 0)
    {
        const bool videoShort = hasVideo && m_videoQueue.GetCount() < kRefillThreshold;
        const bool audioShort = hasAudio && !m_bPrefillSkipsAudio && m_audioQueue.GetCount() < kRefillThreshold;
        // With the video queue full, the reader reads nothing more for the audio.
        if (!videoShort && (!audioShort || VideoQueueFull()))
            return;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            if (audioShort)
                m_bPrefillSkipsAudio = true;
            return;
        }
        SDL_Delay(1);
    }
}

bool FFmpeg::VideoQueueFull() const
{
    return m_videoQueue.GetCount() >= kMaxVideoPackets || m_videoQueue.GetBytes() >= kMaxVideoBytes;
}

PictureVerdict::Outcome FFmpeg::AwaitPictureVerdict()
{
    const auto deadline = std::chrono::steady_clock::now() + kVerdictTimeout;
    while (m_verdict == PictureVerdict::Outcome::Pending && std::chrono::steady_clock::now() < deadline)
        SDL_Delay(1);
    return SettleVerdict(PictureVerdict::Outcome::Undecided);
}

void FFmpeg::DropVideo()
{
    Trace(L"FFMPEG:VIDEO_NOPICTURE");
    m_bStopVideo = true;
    WakeFirstPicture();
    if (m_videoThread.joinable())
        m_videoThread.join();
    m_nVideoStream = -1;
    m_nReaderVideoStream = -1;
    m_videoQueue.Flush();
    HideVideoWindow();
    RefreshSourceVideoSize();
}

int FFmpeg::DemuxThread(void* pEngine)
{
    if (pEngine)
        static_cast<FFmpeg*>(pEngine)->ReadPackets();
    return 0;
}

void FFmpeg::ReadPackets()
{
    const bool hasAudio = m_nReaderAudioStream >= 0;
    // The audio stream keeps the reader going only while the video queue
    // has room.
    const auto anyQueueBelow = [&](int count) {
        return (m_nReaderVideoStream >= 0 && m_videoQueue.GetCount() < count) ||
               (hasAudio && m_audioQueue.GetCount() < count && !VideoQueueFull());
    };

    AVPacket* packet = av_packet_alloc();
    int nProbePackets = 0;
    while (packet && !m_bStopDemux)
    {
        if (anyQueueBelow(kRefillThreshold))
        {
            while (anyQueueBelow(kRefillTarget) && !m_bStopDemux)
            {
                const int result = ReadPacket(packet);
                const int previous = m_nLastReadResult.exchange(result);
                if (result != 0)
                {
                    // The video thread may be waiting for a first packet that will not come.
                    if (previous == 0)
                        WakeFirstPicture();
                    break;
                }
                if (packet->stream_index == m_nReaderVideoStream)
                {
                    if (HasVideo() && nProbePackets < PictureVerdict::kMaxPacketsTaken &&
                        m_verdict == PictureVerdict::Outcome::Pending)
                    {
                        if (nProbePackets == 0)
                            StartStep("first video packet read");
                        ++nProbePackets;
                        AVPacket* copy = av_packet_clone(packet);
                        if (copy)
                            m_probeQueue.Put(copy);
                        av_packet_free(&copy);
                        WakeFirstPicture();
                    }
                    m_videoQueue.Put(packet);
                }
                else if (packet->stream_index == m_nReaderAudioStream)
                    m_audioQueue.Put(packet);
                else
                    av_packet_unref(packet);
            }
        }
        SDL_Delay(5);
    }
    av_packet_free(&packet);
}

int FFmpeg::ReadPacket(AVPacket* pPacket)
{
    return m_options.readPacket ? m_options.readPacket(m_pFormatCtx, pPacket) : av_read_frame(m_pFormatCtx, pPacket);
}

int FFmpeg::GetDuration()
{
    // A container without a duration (a live stream) reports none.
    if (!m_pFormatCtx || m_pFormatCtx->duration == AV_NOPTS_VALUE || m_pFormatCtx->duration < 0)
        return 0;
    const long long hundredths = m_pFormatCtx->duration / (AV_TIME_BASE / 100);
    return hundredths > INT_MAX ? INT_MAX : static_cast<int>(hundredths);
}

int FFmpeg::GetCurrentPosition()
{
    if (HasVideo())
        return m_videoQueue.GetClock();
    if (HasAudio())
        return m_audioQueue.GetClock();
    return 0;
}
