#include "engines/FFmpegOpener.h"

#include "core/Allgemein.h"
#include "engines/FFmpeg.h"
#include "engines/WebAddress.h"

#include <cerrno>
#include <cstring>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
}

namespace
{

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
    name = CString::FromUtf8OrAnsi(url);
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

// Every input that a container names (HLS variants, keys and segments, the
// entries of a concat list, a VobSub index's pictures, the pictures of an
// image sequence) is opened here, with the interrupt callback of the
// container that names it.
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

int FFmpegOpener::Open(const std::string& url, const FFmpegOptions& options, std::shared_ptr<FFmpegOpener>* pOpener,
                       AVFormatContext** ppFormat)
{
    *ppFormat = nullptr;
    std::shared_ptr<FFmpegOpener> opener(new FFmpegOpener);
    *pOpener = opener;
    opener->m_strUrl = url;
    opener->m_bLocalSource = IsLocalFile(url);
    int nTimeoutMs = options.nOpenTimeoutMs;
    if (nTimeoutMs <= 0)
        nTimeoutMs = opener->m_bLocalSource ? FFmpegOptions::kLocalOpenTimeoutMs : FFmpegOptions::kWebOpenTimeoutMs;
    opener->m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    opener->m_nMaxOpenBytes = options.nMaxOpenBytes;
    opener->m_nNetworkTimeoutMs = options.nNetworkTimeoutMs;
    opener->m_beforeOpen = options.beforeOpen;
    opener->m_onStartStep = options.onStartStep;
    opener->m_bOpening = true;

    const BoundedWork::Outcome outcome =
        BoundedWork::Run(BoundedWork::SourceOf(CString::FromUtf8OrAnsi(url.c_str())), static_cast<DWORD>(nTimeoutMs),
                         options.giveUp, [opener] { opener->RunOpen(); });
    switch (outcome)
    {
    case BoundedWork::Outcome::Done:
        break;
    case BoundedWork::Outcome::NoRoom:
        return AVERROR(EAGAIN);
    case BoundedWork::Outcome::TimedOut:
    case BoundedWork::Outcome::GivenUp:
        opener->Abandon();
        return AVERROR_EXIT;
    }
    if (opener->m_nResult != 0)
        return opener->m_nResult;
    *ppFormat = std::exchange(opener->m_pFormat, nullptr);
    return 0;
}

void FFmpegOpener::RunOpen()
{
    // A share of the network of its own: the engine that started the open
    // may be gone by the time it ends.
    avformat_network_init();
    const int result = OpenAndProbe();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bFinished = true;
        m_nResult = result;
        if (m_bAbandoned)
            CloseInput();
    }
    avformat_network_deinit();
}

// Also when the open ended just before the caller gave up: what it opened is
// not wanted.
void FFmpegOpener::Abandon()
{
    m_bStop = true;
    std::lock_guard<std::mutex> lock(m_lock);
    m_bAbandoned = true;
    if (m_bFinished)
        CloseInput();
}

FFmpegOpener::~FFmpegOpener()
{
    CloseInput();
}

// 0 when the container is open and probed; otherwise nothing is left open.
int FFmpegOpener::OpenAndProbe()
{
    StartStep("open's thread runs");
    if (m_beforeOpen)
        m_beforeOpen();
    int result = ShouldStop() ? AVERROR_EXIT : OpenInputFile();
    if (result == 0)
    {
        StartStep("input opened");
        result = FindStreamInfo();
        StartStep("streams probed");
    }
    m_bOpening = false;
    m_pInput = nullptr;
    // Cut short, the open may still have found a format and even streams,
    // but not what the media holds.
    if (m_bCut)
        result = AVERROR_EXIT;
    if (result < 0)
        CloseInput();
    return result;
}

int FFmpegOpener::OpenInputFile()
{
    m_pFormat = avformat_alloc_context();
    if (!m_pFormat)
        return AVERROR(ENOMEM);
    m_pFormat->interrupt_callback = {InterruptCallback, this};
    m_pFormat->io_open = OpenNamedInput;
    const char* url = m_strUrl.c_str();
    if (!ReachesOnlyDiskFiles(url))
        return AVERROR(ENOENT);

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", AllowedProtocols(m_strUrl).c_str(), 0);
    av_dict_set_int(&options, "rw_timeout", m_nNetworkTimeoutMs * 1000LL, 0);
    // A demuxer that makes its own connections (RTSP) has no input to open.
    if (avio_find_protocol_name(url))
    {
        AVDictionary* inputOptions = nullptr;
        av_dict_copy(&inputOptions, options, 0);
        const int opened = avio_open2(&m_pInput, url, AVIO_FLAG_READ, &m_pFormat->interrupt_callback, &inputOptions);
        av_dict_free(&inputOptions);
        if (opened < 0)
        {
            av_dict_free(&options);
            return opened;
        }
        m_pFormat->pb = m_pInput;
    }
    if (m_bLocalSource)
        av_dict_set_int(&options, "analyzeduration", kLocalAnalyzeMicroseconds, 0);
    const int result = avformat_open_input(&m_pFormat, url, nullptr, &options);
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
        m_pFormat->flags &= ~AVFMT_FLAG_CUSTOM_IO;
    return 0;
}

int FFmpegOpener::FindStreamInfo()
{
    // Probing decodes a video stream's first picture (for H.264 a whole key
    // frame, on one thread) only to learn its pixel format, which the
    // engine's own decoder learns from that same picture anyway. When a
    // local file's header already gives every video stream's size and frame
    // rate, probing may open only the other streams' decoders, and reads no
    // more than it would with them all.
    const bool bSkipVideoDecoding = m_bLocalSource && HeaderDescribesAllVideo(m_pFormat);
    if (bSkipVideoDecoding)
        m_pFormat->codec_whitelist = av_strdup(NonVideoDecoders(m_pFormat).c_str());
    const int result = avformat_find_stream_info(m_pFormat, nullptr);
    if (bSkipVideoDecoding)
        av_freep(&m_pFormat->codec_whitelist);
    return result;
}

void FFmpegOpener::StartStep(const char* pszStep) const
{
    if (m_onStartStep)
        m_onStartStep(pszStep);
}

// FFmpeg may ask the interrupt callback while it closes (a TLS close
// notify): nothing it frees on the way is counted any more.
void FFmpegOpener::CloseInput()
{
    m_bOpening = false;
    m_pInput = nullptr;
    avformat_close_input(&m_pFormat);
}

// FFmpeg asks this between reads and while it waits for a network answer,
// for every protocol and for the nested inputs of a demuxer (HLS variants
// and segments, RTSP's connection) alike, also while it closes them.
int FFmpegOpener::InterruptCallback(void* pOpener)
{
    return static_cast<FFmpegOpener*>(pOpener)->ShouldStop() ? 1 : 0;
}

// The deadline and the byte cap hold only while opening; once cut, the open
// stays cut. The input is counted only by the open's own thread, the one
// that asks while opening.
bool FFmpegOpener::ShouldStop()
{
    if (m_bStop)
        return true;
    if (!m_bOpening)
        return false;
    if (!m_bCut && (std::chrono::steady_clock::now() >= m_deadline ||
                    (!m_bLocalSource && m_pInput && m_pInput->bytes_read > m_nMaxOpenBytes)))
        m_bCut = true;
    return m_bCut;
}
