#include "engines/FFmpeg.h"

#include "core/Allgemein.h"
#include "engines/FFmpegOpenError.h"
#include "engines/PictureConverter.h"
#include "engines/WebAddress.h"

#include <climits>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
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

// Probing a local file reads this much of it: enough for every stream a
// file declares and its frame rate, and far quicker to a first picture than
// FFmpeg's 5 to 7 s for containers without a header (MPEG-PS and -TS).
constexpr long long kLocalAnalyzeMicroseconds = 1000000;

// What the player may open. Addresses from web playlists and other programs
// end up here, so FFmpeg must not follow one into local files or into
// composite protocols (concat, subfile, pipe...) that name further sources.
constexpr const char* kStreamingProtocols =
    "http,https,tcp,tls,httpproxy,crypto,udp,rtp,rtmp,rtmps,rtmpt,rtmpts,ffrtmphttp,mmsh,mmst";

bool IsLocalFile(const std::string& url)
{
    return !IsWebAddress(url.c_str());
}

// The name that FFmpeg's file protocol hands to the system for a URL that
// reaches a local file, also through the crypto protocol HLS puts in front
// of an encrypted segment; false for every other protocol.
bool GetLocalFileName(const char* url, CString& name)
{
    while (av_strstart(url, "crypto+", &url) || av_strstart(url, "crypto:", &url))
    {
    }
    const char* protocol = avio_find_protocol_name(url);
    if (!protocol || strcmp(protocol, "file") != 0)
        return false;
    av_strstart(url, "file:", &url);
    // FFmpeg opens a name that is no UTF-8 in the ANSI code page.
    const bool utf8 = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, url, -1, nullptr, 0) > 0;
    name = utf8 ? CString::FromUtf8(url) : CString::FromCodePage(CP_ACP, url);
    return true;
}

// Only files on a disk, however a URL spells its way to something else: a
// device, a pipe or a console is read for as long as it likes, past every
// deadline (FFmpeg asks its interrupt callback only between reads).
bool ReachesOnlyDiskFiles(const char* url)
{
    CString name;
    return !GetLocalFileName(url, name) || CAllgemein::IsDiskFile(name);
}

using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// How FFmpeg itself opens an input that a container names.
IoOpen DefaultIoOpen()
{
    static const IoOpen open = [] {
        AVFormatContext* format = avformat_alloc_context();
        const IoOpen result = format ? format->io_open : nullptr;
        avformat_free_context(format);
        return result;
    }();
    return open;
}

// Every input that a container names (HLS segments, the entries of a concat
// list, the pictures of an image sequence) is opened here.
int OpenNamedInput(AVFormatContext* format, AVIOContext** pInput, const char* url, int flags, AVDictionary** options)
{
    if (!ReachesOnlyDiskFiles(url))
        return AVERROR(ENOENT);
    const IoOpen open = DefaultIoOpen();
    return open ? open(format, pInput, url, flags, options) : AVERROR(ENOMEM);
}

bool IsVideo(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The container's header gives every video stream's size and frame rate,
// and no stream can turn up later.
bool HeaderDescribesAllVideo(const AVFormatContext* format)
{
    if (format->ctx_flags & AVFMTCTX_NOHEADER)
        return false;
    bool bAnyVideo = false;
    for (unsigned i = 0; i < format->nb_streams; ++i)
    {
        const AVStream* stream = format->streams[i];
        if (!IsVideo(stream))
            continue;
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->width <= 0 || parameters->height <= 0 || stream->avg_frame_rate.num <= 0 ||
            stream->avg_frame_rate.den <= 0 || stream->r_frame_rate.num <= 0 || stream->r_frame_rate.den <= 0)
            return false;
        bAnyVideo = true;
    }
    return bAnyVideo;
}

// A decoder list, in FFmpeg's comma-separated form, of every decoder for the
// codec of a stream that is not video; never empty, since an empty list
// would allow every decoder.
std::string NonVideoDecoders(const AVFormatContext* format)
{
    std::string list = "-";
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator))
    {
        if (!av_codec_is_decoder(codec))
            continue;
        for (unsigned i = 0; i < format->nb_streams; ++i)
        {
            const AVStream* stream = format->streams[i];
            if (!IsVideo(stream) && stream->codecpar->codec_id == codec->id)
            {
                list += std::string(",") + codec->name;
                break;
            }
        }
    }
    return list;
}

std::string AllowedProtocols(const std::string& url)
{
    // A local file may name streams (a saved playlist); a remote one may not
    // name local files.
    std::string allowed = kStreamingProtocols;
    if (IsLocalFile(url))
        allowed = "file," + allowed;
    return allowed;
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
        const FFmpegOpenError error = DescribeOpenError(result);
        CString line;
        line.Format(L"FFMPEG:Error opening file::Code:%i,Message:", error.nCode);
        Trace(line + error.pszText);
        return;
    }
    m_bOpened = true;

    // Only media that opened starts SDL: starting and ending it costs far
    // more than a file that is gone, of which a list may name thousands.
    char windowId[64];
    snprintf(windowId, sizeof windowId, "SDL_WINDOWID=%lld",
             static_cast<long long>(reinterpret_cast<INT_PTR>(GetVideoWindow())));
    SDL_putenv(windowId);
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO);

    m_nReaderVideoStream = m_nVideoStream;
    m_nReaderAudioStream = m_nAudioStream;

    // The decoder opens before the reader starts, so nothing reads the
    // stream's parameters while the reader may rewrite them; the video
    // thread starts with the reader and decodes the first picture while the
    // prefill and the window's set-up go on.
    if (HasVideo())
    {
        m_pVideoCodecCtx = OpenStreamDecoder(m_nVideoStream);
        if (m_pVideoCodecCtx)
        {
            m_nVideoWidth = m_pVideoCodecCtx->width;
            m_nVideoHeight = m_pVideoCodecCtx->height;
            ComputeTiming();
            m_pShownPicture = av_frame_alloc();
            m_pConverter = std::make_unique<PictureConverter>();
        }
    }
    // The video thread first: starting a thread takes several milliseconds
    // under Wine, and its decoder opens while the reader starts and reads
    // the first packet.
    if (HasVideo())
        m_pVideoThread = SDL_CreateThread(VideoThread, this);
    m_pDemuxThread = SDL_CreateThread(DemuxThread, this);
    WaitForPrefill();
    if (m_nReaderVideoStream < 0)
        return;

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
}

FFmpeg::~FFmpeg()
{
    // Both flags first: the video thread may be waiting for packets that a
    // reader blocked on a dead connection will never deliver.
    m_bStopVideo = true;
    m_bStopDemux = true;
    if (m_pVideoThread)
        SDL_WaitThread(m_pVideoThread, nullptr);
    if (m_pDemuxThread)
        SDL_WaitThread(m_pDemuxThread, nullptr);

    m_audioQueue.Flush();
    m_videoQueue.Flush();
    AVPacket* firstVideoPacket = m_pFirstVideoPacket.exchange(nullptr);
    av_packet_free(&firstVideoPacket);
    avcodec_free_context(&m_pVideoCodecCtx);
    CloseInput();
    av_frame_free(&m_pShownPicture);
    if (m_pOverlay)
        SDL_FreeYUVOverlay(m_pOverlay);
    if (m_pSurface)
        SDL_FreeSurface(m_pSurface);
    SDL_Quit();
    avformat_network_deinit();
}

// Opens and probes the media; 0 when it holds a picture or a sound to play.
int FFmpeg::OpenMedia()
{
    // FFmpeg takes file names in UTF-8, so every path Windows can hold opens.
    const std::string url = m_strPath.ToUtf8();
    m_bLocalSource = IsLocalFile(url);
    int nTimeoutMs = m_options.nOpenTimeoutMs;
    if (nTimeoutMs <= 0)
        nTimeoutMs = m_bLocalSource ? FFmpegOptions::kLocalOpenTimeoutMs : FFmpegOptions::kWebOpenTimeoutMs;
    m_openDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    m_bOpening = true;
    int result = OpenInputFile(url);
    if (result == 0)
        result = FindStreamInfo();
    m_bOpening = false;
    m_pInput = nullptr;

    // Cut short, the open may still have found a format and even streams,
    // but not what the media holds.
    if (m_bOpenCut)
        return AVERROR_EXIT;
    if (result < 0)
        return result;
    ChooseStreams();
    // A text file that some demuxer took for subtitles, a list of nothing:
    // no media.
    if (m_nVideoStream < 0 && m_nAudioStream < 0)
        return AVERROR_INVALIDDATA;
    return 0;
}

int FFmpeg::OpenInputFile(const std::string& url)
{
    m_pFormatCtx = avformat_alloc_context();
    if (!m_pFormatCtx)
        return AVERROR(ENOMEM);
    m_pFormatCtx->interrupt_callback = {InterruptCallback, this};
    m_pFormatCtx->io_open = OpenNamedInput;
    if (!ReachesOnlyDiskFiles(url.c_str()))
        return AVERROR(ENOENT);

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", AllowedProtocols(url).c_str(), 0);
    av_dict_set_int(&options, "rw_timeout", m_options.nNetworkTimeoutMs * 1000LL, 0);
    // A demuxer that makes its own connections (RTSP) has no input to open.
    if (avio_find_protocol_name(url.c_str()))
    {
        AVDictionary* inputOptions = nullptr;
        av_dict_copy(&inputOptions, options, 0);
        const int opened =
            avio_open2(&m_pInput, url.c_str(), AVIO_FLAG_READ, &m_pFormatCtx->interrupt_callback, &inputOptions);
        av_dict_free(&inputOptions);
        if (opened < 0)
        {
            av_dict_free(&options);
            return opened;
        }
        m_pFormatCtx->pb = m_pInput;
    }
    if (m_bLocalSource)
        av_dict_set_int(&options, "analyzeduration", kLocalAnalyzeMicroseconds, 0);
    const int result = avformat_open_input(&m_pFormatCtx, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
    {
        // The container is gone, the input is still ours. Closing it may
        // call the interrupt callback, which must not find it any more.
        AVIOContext* input = std::exchange(m_pInput, nullptr);
        avio_closep(&input);
        return result;
    }
    // From here FFmpeg closes the input with the container, as one it had
    // opened itself (HLS, for one, takes new cookies only from such inputs).
    if (m_pInput)
        m_pFormatCtx->flags &= ~AVFMT_FLAG_CUSTOM_IO;
    return 0;
}

int FFmpeg::FindStreamInfo()
{
    // Probing decodes a video stream's first picture (for H.264 a whole key
    // frame, on one thread) only to learn its pixel format, which the
    // engine's own decoder learns from that same picture anyway. When a
    // local file's header already gives every video stream's size and frame
    // rate, probing may open only the other streams' decoders, and reads no
    // more than it would with them all.
    const bool bSkipVideoDecoding = m_bLocalSource && HeaderDescribesAllVideo(m_pFormatCtx);
    if (bSkipVideoDecoding)
        m_pFormatCtx->codec_whitelist = av_strdup(NonVideoDecoders(m_pFormatCtx).c_str());
    const int result = avformat_find_stream_info(m_pFormatCtx, nullptr);
    if (bSkipVideoDecoding)
        av_freep(&m_pFormatCtx->codec_whitelist);
    return result;
}

// FFmpeg asks this between reads and while it waits for a network answer,
// for every protocol and for the nested inputs of a demuxer (HLS variants
// and segments, RTSP's connection) alike, also while it closes them.
int FFmpeg::InterruptCallback(void* pEngine)
{
    FFmpeg* engine = static_cast<FFmpeg*>(pEngine);
    return engine->m_bStopDemux || engine->OpenTakesTooLong() ? 1 : 0;
}

// Only the constructor's thread opens, so nothing here needs a lock. Once
// cut, the open stays cut.
bool FFmpeg::OpenTakesTooLong()
{
    if (!m_bOpening)
        return false;
    if (!m_bOpenCut)
        m_bOpenCut = std::chrono::steady_clock::now() >= m_openDeadline ||
                     (!m_bLocalSource && m_pInput && m_pInput->bytes_read > m_options.nMaxOpenBytes);
    return m_bOpenCut;
}

// FFmpeg may ask the interrupt callback while it closes (a TLS close
// notify): nothing it frees on the way is counted any more.
void FFmpeg::CloseInput()
{
    m_bOpening = false;
    m_pInput = nullptr;
    avformat_close_input(&m_pFormatCtx);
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

int FFmpeg::DemuxThread(void* pEngine)
{
    if (pEngine)
        static_cast<FFmpeg*>(pEngine)->ReadPackets();
    return 0;
}

void FFmpeg::ReadPackets()
{
    const bool hasVideo = m_nReaderVideoStream >= 0;
    const bool hasAudio = m_nReaderAudioStream >= 0;
    // The audio stream keeps the reader going only while the video queue
    // has room.
    const auto anyQueueBelow = [&](int count) {
        return (hasVideo && m_videoQueue.GetCount() < count) ||
               (hasAudio && m_audioQueue.GetCount() < count && !VideoQueueFull());
    };

    AVPacket* packet = av_packet_alloc();
    bool bFirstVideoPacketRead = false;
    while (packet && !m_bStopDemux)
    {
        if (anyQueueBelow(kRefillThreshold))
        {
            while (anyQueueBelow(kRefillTarget) && !m_bStopDemux)
            {
                const int result = ReadPacket(packet);
                m_nLastReadResult = result;
                if (result != 0)
                    break;
                if (packet->stream_index == m_nReaderVideoStream)
                {
                    if (!bFirstVideoPacketRead)
                    {
                        m_pFirstVideoPacket = av_packet_clone(packet);
                        bFirstVideoPacketRead = true;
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
