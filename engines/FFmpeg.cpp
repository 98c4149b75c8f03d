#include "engines/FFmpeg.h"

#include "engines/BoundedWork.h"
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

// How often the constructor's waits ask the options' giveUp.
constexpr auto kGiveUpInterval = std::chrono::milliseconds(15);

std::atomic<unsigned> s_nLastSerial{0};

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
      m_options(options),
      m_nSerial(++s_nLastSerial),
      m_pReader(std::make_shared<FFmpegReader>(BoundedWork::SourceOf(strPath), options.readPacket, options.onStartStep))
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
        m_pReader->bProbing = true;
        m_videoThread = StartThread(VideoThread, this);
    }
    FFmpegReader::Start(m_pReader);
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
    // The first judgement of the video stream's pictures shares the
    // prefill's bound: one that takes longer (a decoder far slower than the
    // stream, a source that stalls) leaves it video for now.
    const auto deadline = std::chrono::steady_clock::now() + kPrefillTimeout;
    bool bWaited = WaitForPrefill(true, deadline);
    StartStep("prefill done");

    // A video stream that gives no picture is no video: the input plays as
    // sound alone, or does not open. What the prefill brings is judged
    // here; a verdict that needs more comes later, as a notice.
    PictureVerdict::Outcome verdict = PictureVerdict::Outcome::Pending;
    if (bWaited && m_videoThread.joinable())
        bWaited = AwaitPictureVerdict(deadline, &verdict);
    if (!bWaited)
    {
        // The window gave up waiting (a quit): the media counts as not opened.
        StopThreads();
        CloseInput();
        m_bOpened = false;
        TraceOpenError(AVERROR_EXIT);
        return;
    }
    if (verdict == PictureVerdict::Outcome::NoPictures)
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
    StartStep("verdict awaited");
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
    // A reader left inside a read keeps the container and the queues until
    // it returns; otherwise the container closes here, before the network's
    // release.
    StopThreads();
    CloseInput();
    avcodec_free_context(&m_pVideoCodecCtx);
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
    const int result = FFmpegOpener::Open(m_strPath.ToUtf8(), m_options, &m_pReader->pOpener, &m_pFormatCtx);
    if (result < 0)
        return result;
    ChooseStreams();
    m_nReaderVideoStream = m_nVideoStream.load();
    m_pReader->nAudioStream = m_nAudioStream;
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
    if (m_pReader->pOpener)
        m_pReader->pOpener->RequestStop();
    if (m_videoThread.joinable())
        m_videoThread.join();
    m_pReader->Stop(kReaderStopWaitMs);
}

void FFmpeg::CloseInput()
{
    m_pReader->CloseInput();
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

bool FFmpeg::WaitForPrefill(bool bAskGiveUp, std::chrono::steady_clock::time_point deadline)
{
    const bool hasVideo = HasVideo();
    const bool hasAudio = HasAudio();
    for (;;)
    {
        const uint64_t nSeen = m_pReader->ProgressCount();
        if (m_bStopDemux || m_bStopVideo)
            return false;
        if (m_nLastReadResult != 0 || IsPrefilled(hasVideo, hasAudio))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            if (hasAudio && m_audioQueue.GetCount() < FFmpegReader::kRefillThreshold)
                m_pReader->bPrefillSkipsAudio = true;
            return true;
        }
        if (bAskGiveUp && IsGivenUp())
            return false;
        m_pReader->WaitForProgress(nSeen, kGiveUpInterval);
    }
}

bool FFmpeg::IsPrefilled(bool hasVideo, bool hasAudio) const
{
    const bool videoShort = hasVideo && m_videoQueue.GetCount() < FFmpegReader::kRefillThreshold;
    const bool audioShort =
        hasAudio && !m_pReader->bPrefillSkipsAudio && m_audioQueue.GetCount() < FFmpegReader::kRefillThreshold;
    // With the video queue full, the reader reads nothing more for the audio.
    return !videoShort && (!audioShort || m_pReader->VideoQueueFull());
}

bool FFmpeg::AwaitPictureVerdict(std::chrono::steady_clock::time_point deadline, PictureVerdict::Outcome* pOutcome)
{
    for (;;)
    {
        const uint64_t nSeen = m_pReader->ProgressCount();
        *pOutcome = m_verdict;
        if (*pOutcome != PictureVerdict::Outcome::Pending || m_bFirstJudgementDone ||
            std::chrono::steady_clock::now() >= deadline)
            return true;
        if (IsGivenUp())
            return false;
        m_pReader->WaitForProgress(nSeen, kGiveUpInterval);
    }
}

bool FFmpeg::IsGivenUp() const
{
    return m_options.giveUp && m_options.giveUp();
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
    m_pReader->bProbing = false;
    m_videoQueue.Flush();
    HideVideoWindow();
    RefreshSourceVideoSize();
}

bool FFmpeg::TakeLateNoPictures()
{
    if (!HasVideo() || m_verdict != PictureVerdict::Outcome::NoPictures)
        return false;
    DropVideo();
    return true;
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
