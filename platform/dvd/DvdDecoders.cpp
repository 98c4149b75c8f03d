/*
 * Turns raw DVD program-stream packs into pictures and sound. SplitDvdPack finds the PES packets
 * in one pack and tags each by stream kind. The video, audio and subpicture decoders each push
 * their packets through ParseUnits, which uses an FFmpeg parser to cut the data into codec units
 * before decoding, and results leave through caller-supplied callbacks with 90 kHz times.
 * CDvdPictureComposer scales each decoded picture into a fixed-size bottom-up BGRA buffer. It
 * keeps that buffer apart from the composed copy, so the subpicture and button highlight can be
 * blended again over the same still.
 */
#include "platform/dvd/DvdDecoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// --- Packs -----------------------------------------------------------------

namespace
{

// The 33-bit time is spread over five bytes with marker bits: 3 bits from byte 0 (bits 1-3), then
// 8+7 and 8+7 from bytes 1-4. The masks and the final shift drop each marker.
int64_t ReadPts(const uint8_t* p)
{
    return (static_cast<int64_t>(p[0] & 0x0E) << 29) | (static_cast<int64_t>(p[1]) << 22) |
           (static_cast<int64_t>(p[2] & 0xFE) << 14) | (static_cast<int64_t>(p[3]) << 7) | (p[4] >> 1);
}

// Classifies a private-stream-1 sub-stream id and says how many payload bytes to skip. Subpictures
// 0x20-0x3F skip only the id byte. Unknown ids return false, so the packet is dropped.
bool PrivateKind(uint8_t subId, SDvdPacket::Kind& kind, int& number, int& skip)
{
    if (subId >= 0x20 && subId <= 0x3F)
    {
        kind = SDvdPacket::Kind::Subpicture;
        number = subId - 0x20;
        skip = 1;
        return true;
    }
    // Audio sub-streams carry the frame count and first access unit (3 bytes).
    if (subId >= 0x80 && subId <= 0x87)
        kind = SDvdPacket::Kind::Ac3;
    else if (subId >= 0x88 && subId <= 0x8F)
        kind = SDvdPacket::Kind::Dts;
    else if (subId >= 0xA0 && subId <= 0xA7)
        kind = SDvdPacket::Kind::Lpcm;
    else
        return false;
    // Example: 0x82 gives AC-3 stream 2, and 0xA1 gives LPCM stream 1.
    number = subId & 0x07;
    skip = 4; // LPCM keeps its own 3 header bytes for the decoder
    return true;
}

} // namespace

// Walks the PES packets after the pack header and stops at the first one without a start code or
// running past length. The data of each kept packet points into pack, so pack must outlive the
// packets.
int SplitDvdPack(const uint8_t* pack, int length, SDvdPacket* packets, int maxPackets)
{
    // A pack must start with the pack start code 00 00 01 BA; anything shorter than the 14-byte
    // MPEG-2 header gives no packets.
    if (length < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA)
        return 0;
    // Top bits 01 in byte 4 mark an MPEG-2 pack header: 14 bytes plus the stuffing count in the
    // low 3 bits of byte 13 (0xFA gives 16). Otherwise the 12-byte MPEG-1 header size is used.
    int pos = (pack[4] & 0xC0) == 0x40 ? 14 + (pack[13] & 0x07) : 12;
    int count = 0;
    // Each PES packet needs its 6 bytes of start code, id and length before its size can be read.
    while (pos + 6 <= length && count < maxPackets)
    {
        const uint8_t* p = pack + pos;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1)
            break;
        const uint8_t id = p[3];
        const int size = (p[4] << 8) | p[5];
        // The 16-bit length counts the bytes after itself, so the packet ends 6 + size bytes from
        // its start.
        const int end = pos + 6 + size;
        if (end > length)
            break;
        // pos moves on before any of the skips below, so a dropped packet never stalls the walk.
        pos = end;
        const bool video = id >= 0xE0 && id <= 0xEF;
        const bool mpegAudio = id >= 0xC0 && id <= 0xDF;
        if (!video && !mpegAudio && id != 0xBD)
            continue; // system header, padding, navigation
        if (size < 3 || (p[6] & 0xC0) != 0x80)
            continue; // only MPEG-2 PES headers occur on DVD
        // p[6] holds the flags, p[7] the PTS/DTS flags and p[8] the header data length. The
        // payload follows those 9 bytes plus the header data.
        const int headerLength = p[8];
        int dataStart = 9 + headerLength;
        // Header data claiming more than the packet holds makes the packet malformed; it is
        // skipped without ending the walk.
        if (dataStart > size + 6)
            continue;
        SDvdPacket packet;
        // The top bit of p[7] marks a PTS, which takes the first 5 header data bytes.
        if ((p[7] & 0x80) && headerLength >= 5)
        {
            packet.hasPts = true;
            packet.pts = ReadPts(p + 9);
        }
        if (video)
        {
            packet.kind = SDvdPacket::Kind::Video;
        }
        else if (mpegAudio)
        {
            packet.kind = SDvdPacket::Kind::Mpeg;
            packet.number = id & 0x07;
        }
        else
        {
            // Private stream 1 needs at least its sub-stream id byte in the payload.
            if (dataStart >= size + 6)
                continue;
            int skip = 0;
            if (!PrivateKind(p[dataStart], packet.kind, packet.number, skip))
                continue;
            dataStart += skip;
        }
        // The audio skip can pass the end of a truncated packet, and such packets are dropped. A
        // dataStart exactly at the end still gives an empty packet.
        if (dataStart > size + 6)
            continue;
        packet.data = p + dataStart;
        packet.size = size + 6 - dataStart;
        packets[count++] = packet;
    }
    return count;
}

// --- Parsing ---------------------------------------------------------------

namespace
{

// Cuts a packet into the units the decoder takes and hands each over in
// packet; a time belongs to the first unit that starts in the packet.
template <class OnUnit>
void ParseUnits(AVCodecParserContext* parser, AVCodecContext* context, AVPacket* packet, const uint8_t* data, int size,
                int64_t pts, OnUnit onUnit)
{
    while (size > 0)
    {
        uint8_t* out = nullptr;
        int outSize = 0;
        // The packet time goes in only on the first call. It is then cleared, so units cut later
        // from the same data are not stamped with it.
        const int used = av_parser_parse2(parser, context, &out, &outSize, data, size, pts, pts, 0);
        if (used < 0)
            return;
        data += used;
        size -= used;
        pts = AV_NOPTS_VALUE;
        if (outSize > 0)
        {
            packet->data = out;
            packet->size = outSize;
            // The parser's time belongs to the completed unit and may come from an earlier packet,
            // since units straddle packets.
            packet->pts = parser->pts;
            packet->dts = parser->dts;
            onUnit();
        }
        // A call that consumes nothing and emits nothing would otherwise repeat forever.
        if (used == 0 && outSize == 0)
            break;
    }
}

} // namespace

// --- Video -----------------------------------------------------------------

CDvdVideoDecoder::CDvdVideoDecoder()
{
    // Without a working MPEG-2 decoder, m_context stays null and Decode, Drain and Reset do
    // nothing; IsOpen reports this.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return;
    m_context = avcodec_alloc_context3(codec);
    // A single decoding thread adds no frame-threading delay between sending a unit and receiving
    // its picture.
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0)
    {
        avcodec_free_context(&m_context);
        return;
    }
    m_parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

CDvdVideoDecoder::~CDvdVideoDecoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    if (m_parser)
        av_parser_close(m_parser);
    avcodec_free_context(&m_context);
}

void CDvdVideoDecoder::Decode(const uint8_t* data, int size, int64_t pts, const PictureSink& sink)
{
    if (!m_context || !m_parser)
        return;
    // Each unit is sent and every ready picture drained at once, so pictures come out during the
    // Decode call that completes them.
    ParseUnits(m_parser, m_context, m_packet, data, size, pts, [&] {
        if (avcodec_send_packet(m_context, m_packet) >= 0)
            Receive(sink);
    });
}

void CDvdVideoDecoder::Receive(const PictureSink& sink)
{
    // Loops until the decoder wants more input or has ended. The frame is unreffed after the sink
    // returns, so the sink must copy what it keeps.
    while (avcodec_receive_frame(m_context, m_frame) >= 0)
    {
        sink(*m_frame, m_frame->pts);
        av_frame_unref(m_frame);
    }
}

void CDvdVideoDecoder::Drain(const PictureSink& sink)
{
    if (!m_context || !m_parser)
        return;
    // The parser holds back the last picture until it sees the next start
    // code: a sequence end code lets it go.
    static const uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};
    // Going through Decode, the end code completes the last picture unit in the parser.
    Decode(kSequenceEnd, sizeof(kSequenceEnd), AV_NOPTS_VALUE, sink);
    uint8_t* out = nullptr;
    int outSize = 0;
    // A parse with no input makes the parser give up whatever it still buffers.
    av_parser_parse2(m_parser, m_context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0)
    {
        m_packet->data = out;
        m_packet->size = outSize;
        m_packet->pts = m_parser->pts;
        m_packet->dts = m_parser->dts;
        if (avcodec_send_packet(m_context, m_packet) >= 0)
            Receive(sink);
    }
    // A null packet puts the decoder into draining, releasing reordered pictures. It accepts no
    // packets afterwards until flushed, which Reset does.
    if (avcodec_send_packet(m_context, nullptr) >= 0)
        Receive(sink);
    Reset();
}

void CDvdVideoDecoder::Reset()
{
    if (!m_context)
        return;
    // Flushing drops the reference pictures. The parser is rebuilt so that bytes it buffered are
    // not joined to the next stream.
    avcodec_flush_buffers(m_context);
    if (m_parser)
        av_parser_close(m_parser);
    m_parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
}

// --- Audio -----------------------------------------------------------------

CDvdAudioDecoder::CDvdAudioDecoder()
{
    // No codec is opened here; the first Decode opens one for the kind of its packet.
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

CDvdAudioDecoder::~CDvdAudioDecoder()
{
    Close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

// Returns to the nothing-open state (kind Video), so the next packet of any audio kind reopens.
void CDvdAudioDecoder::Close()
{
    if (m_parser)
        av_parser_close(m_parser);
    m_parser = nullptr;
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_inLayout);
    avcodec_free_context(&m_context);
    m_kind = SDvdPacket::Kind::Video;
    m_nextPts = AV_NOPTS_VALUE;
}

bool CDvdAudioDecoder::Open(SDvdPacket::Kind kind)
{
    Close();
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (kind)
    {
    case SDvdPacket::Kind::Ac3:
        id = AV_CODEC_ID_AC3;
        break;
    case SDvdPacket::Kind::Mpeg:
        id = AV_CODEC_ID_MP2;
        break;
    case SDvdPacket::Kind::Lpcm:
        id = AV_CODEC_ID_PCM_DVD;
        break;
    case SDvdPacket::Kind::Dts:
        id = AV_CODEC_ID_DTS;
        break;
    default:
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    if (avcodec_open2(m_context, codec, nullptr) < 0)
    {
        avcodec_free_context(&m_context);
        return false;
    }
    // LPCM packets go to the decoder whole, so no parser is made and Decode sends each packet
    // directly.
    if (kind != SDvdPacket::Kind::Lpcm)
        m_parser = av_parser_init(id);
    m_kind = kind;
    return true;
}

void CDvdAudioDecoder::Decode(SDvdPacket::Kind kind, const uint8_t* data, int size, int64_t pts, const PcmSink& sink)
{
    // A failed Open leaves m_kind at Video, so every later packet retries the open.
    if (kind != m_kind && !Open(kind))
        return;
    if (!m_parser)
    {
        m_packet->data = const_cast<uint8_t*>(data);
        m_packet->size = size;
        // Each LPCM packet keeps its own time, since nothing splits it.
        m_packet->pts = pts;
        if (avcodec_send_packet(m_context, m_packet) >= 0)
            Receive(sink);
        return;
    }
    ParseUnits(m_parser, m_context, m_packet, data, size, pts, [&] {
        if (avcodec_send_packet(m_context, m_packet) >= 0)
            Receive(sink);
    });
}

void CDvdAudioDecoder::Receive(const PcmSink& sink)
{
    while (avcodec_receive_frame(m_context, m_frame) >= 0)
    {
        // A stream may change its layout, sample format or rate from one
        // frame to the next: a resampler built for other input would read
        // past the frame's planes.
        if (!m_resampler || m_frame->format != m_inFormat || m_frame->sample_rate != m_inRate ||
            av_channel_layout_compare(&m_frame->ch_layout, &m_inLayout) != 0)
        {
            swr_free(&m_resampler);
            av_channel_layout_uninit(&m_inLayout);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            // The output is always 16-bit stereo at kRate, whatever layout, format or rate came
            // in.
            if (swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &m_frame->ch_layout,
                                    static_cast<AVSampleFormat>(m_frame->format), m_frame->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(m_resampler) < 0 || av_channel_layout_copy(&m_inLayout, &m_frame->ch_layout) < 0)
            {
                // On failure the frame is dropped and m_resampler stays null, so the next frame
                // tries again.
                swr_free(&m_resampler);
                av_frame_unref(m_frame);
                continue;
            }
            m_inFormat = m_frame->format;
            m_inRate = m_frame->sample_rate;
        }
        // This bounds what the frame plus the resampler's delay can yield, so the buffer is large
        // enough for swr_convert.
        const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
        m_pcm.resize(static_cast<size_t>(room > 0 ? room : 0) * kChannels);
        uint8_t* out = reinterpret_cast<uint8_t*>(m_pcm.data());
        const int frames = swr_convert(m_resampler, &out, room, const_cast<const uint8_t**>(m_frame->extended_data),
                                       m_frame->nb_samples);
        // A frame without a time continues from where the previous output ended.
        const int64_t pts = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_nextPts;
        if (frames > 0)
        {
            sink(m_pcm.data(), frames, pts);
            if (pts != AV_NOPTS_VALUE)
                m_nextPts = pts + static_cast<int64_t>(frames) * 90000 / kRate;
        }
        av_frame_unref(m_frame);
    }
}

void CDvdAudioDecoder::Reset()
{
    Close(); // reopened by the next packet: the stream may have changed kind
}

// --- Subpictures -----------------------------------------------------------

uint32_t DvdYCrCbToRgb(uint32_t yCrCb)
{
    // BT.601 studio-range conversion, with each channel rounded and clamped to 0-255.
    const int y = (yCrCb >> 16) & 0xFF;
    const int cr = (yCrCb >> 8) & 0xFF;
    const int cb = yCrCb & 0xFF;
    const auto clamp = [](double v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    const double yy = 1.164 * (y - 16);
    const uint32_t r = clamp(yy + 1.596 * (cr - 128));
    const uint32_t g = clamp(yy - 0.813 * (cr - 128) - 0.391 * (cb - 128));
    const uint32_t b = clamp(yy + 2.018 * (cb - 128));
    return (r << 16) | (g << 8) | b;
}

CDvdSubpictureDecoder::CDvdSubpictureDecoder()
{
    m_packet = av_packet_alloc();
    // Opened at once with no palette; SetColourTable reopens it with one.
    Open();
}

CDvdSubpictureDecoder::~CDvdSubpictureDecoder()
{
    Close();
    av_packet_free(&m_packet);
}

void CDvdSubpictureDecoder::Open()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec)
        return;
    m_context = avcodec_alloc_context3(codec);
    AVDictionary* options = nullptr;
    if (m_haveTable)
    {
        std::string palette;
        char entry[16];
        for (int i = 0; i < 16; ++i)
        {
            // The palette option takes 16 comma-separated hex RGB values; entries 0x000000 and
            // 0xFFFFFF begin "000000,ffffff".
            std::snprintf(entry, sizeof(entry), "%s%06x", i ? "," : "", static_cast<unsigned>(m_rgb[i]));
            palette += entry;
        }
        av_dict_set(&options, "palette", palette.c_str(), 0);
    }
    // If opening fails, m_context is null and Decode does nothing until the next Reset or colour
    // table.
    if (avcodec_open2(m_context, codec, &options) < 0)
        avcodec_free_context(&m_context);
    av_dict_free(&options);
    m_parser = av_parser_init(AV_CODEC_ID_DVD_SUBTITLE);
}

void CDvdSubpictureDecoder::Close()
{
    if (m_parser)
        av_parser_close(m_parser);
    m_parser = nullptr;
    avcodec_free_context(&m_context);
}

void CDvdSubpictureDecoder::SetColourTable(const uint32_t* yCrCb)
{
    for (int i = 0; i < 16; ++i)
        m_rgb[i] = DvdYCrCbToRgb(yCrCb[i]);
    m_haveTable = true;
    // The palette goes in only as an open option, so the decoder is closed and reopened to take
    // it.
    Close();
    Open();
}

void CDvdSubpictureDecoder::Reset()
{
    Close();
    Open();
}

void CDvdSubpictureDecoder::Decode(const uint8_t* data, int size, int64_t pts,
                                   const std::function<void(SDvdOverlay&&)>& sink)
{
    if (!m_context || !m_parser)
        return;
    ParseUnits(m_parser, m_context, m_packet, data, size, pts, [&] {
        AVSubtitle subtitle{};
        int got = 0;
        if (avcodec_decode_subtitle2(m_context, &subtitle, &got, m_packet) >= 0 && got)
        {
            SDvdOverlay overlay;
            // A missing packet time counts as 0. start_display_time is in milliseconds, so 500 ms
            // adds 45000 ticks.
            overlay.pts = m_packet->pts == AV_NOPTS_VALUE ? 0 : m_packet->pts;
            overlay.pts += static_cast<int64_t>(subtitle.start_display_time) * 90;
            // 0 and UINT32_MAX give no end, leaving end at INT64_MAX.
            if (subtitle.end_display_time != 0 && subtitle.end_display_time != UINT32_MAX)
                overlay.end = overlay.pts + static_cast<int64_t>(subtitle.end_display_time) * 90;
            // Only the first rect is used, and only when it is a bitmap; otherwise the overlay
            // stays empty.
            if (subtitle.num_rects > 0 && subtitle.rects[0]->type == SUBTITLE_BITMAP)
            {
                const AVSubtitleRect& rect = *subtitle.rects[0];
                overlay.x = rect.x;
                overlay.y = rect.y;
                overlay.width = rect.w;
                overlay.height = rect.h;
                overlay.forced = (rect.flags & AV_SUBTITLE_FLAG_FORCED) != 0;
                // Rows are copied without their line padding, so codes holds width*height bytes
                // packed tight.
                overlay.codes.resize(static_cast<size_t>(rect.w) * rect.h);
                for (int row = 0; row < rect.h; ++row)
                    std::memcpy(&overlay.codes[static_cast<size_t>(row) * rect.w],
                                rect.data[0] + static_cast<size_t>(row) * rect.linesize[0], rect.w);
                // data[1] holds the palette as 32-bit ARGB entries; the first four are taken.
                std::memcpy(overlay.colours, rect.data[1], sizeof(overlay.colours));
            }
            sink(std::move(overlay)); // an empty one clears the previous
            // Freed only after the sink, since the overlay has copied everything it needs.
            avsubtitle_free(&subtitle);
        }
    });
}

// --- Composition -----------------------------------------------------------

CDvdPictureComposer::CDvdPictureComposer(int width, int height)
    : m_width(width),
      m_height(height)
{
    // Black until the first picture.
    m_image.assign(static_cast<size_t>(ImageSize()), 0);
}

CDvdPictureComposer::~CDvdPictureComposer()
{
    sws_freeContext(m_scaler);
}

void CDvdPictureComposer::SetPicture(const AVFrame& frame)
{
    // The cached scaler is reused while the frame's size and format stay the same, and is rebuilt
    // otherwise.
    m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                    m_width, m_height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return;
    m_base.resize(static_cast<size_t>(ImageSize()));
    // Bottom-up rows, as a DIB with a positive height wants them.
    const int stride = m_width * 4;
    // Writing from the last row with a negative stride flips the image: source row 0 lands at the
    // bottom of the buffer.
    uint8_t* last = m_base.data() + static_cast<size_t>(m_height - 1) * stride;
    uint8_t* dst[4] = {last, nullptr, nullptr, nullptr};
    int dstStride[4] = {-stride, 0, 0, 0};
    sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, dst, dstStride);
}

void CDvdPictureComposer::Compose(const SDvdOverlay* overlay, const SDvdHighlight& highlight, const uint32_t* rgbTable)
{
    if (m_base.empty())
        return;
    // The base is copied first, so a new highlight or overlay redraws over the clean picture and
    // not over the previous blend.
    m_image = m_base;
    if (overlay && !overlay->codes.empty())
        Blend(m_image.data(), m_width, m_height, *overlay, highlight, rgbTable);
}

void CDvdPictureComposer::Blend(uint8_t* image, int width, int height, const SDvdOverlay& overlay,
                                const SDvdHighlight& highlight, const uint32_t* rgbTable)
{
    for (int row = 0; row < overlay.height; ++row)
    {
        const int y = overlay.y + row;
        if (y < 0 || y >= height)
            continue;
        // Rows are bottom-up, so overlay row y is stored at height-1-y; with height 480, y 0 is
        // row 479.
        uint8_t* line = image + static_cast<size_t>(height - 1 - y) * width * 4;
        const uint8_t* codes = overlay.codes.data() + static_cast<size_t>(row) * overlay.width;
        for (int col = 0; col < overlay.width; ++col)
        {
            const int x = overlay.x + col;
            if (x < 0 || x >= width)
                continue;
            // Only the low 2 bits form a colour code (0-3).
            const uint8_t code = codes[col] & 3;
            uint32_t rgb;
            int alpha;
            // The highlight area is inclusive on all four edges, and applies only when a colour
            // table was given.
            if (highlight.active && rgbTable && x >= highlight.area.left && x <= highlight.area.right &&
                y >= highlight.area.top && y <= highlight.area.bottom)
            {
                rgb = rgbTable[highlight.colour[code] & 15];
                // Contrast 0-15 is scaled to 0-255 by 17: 15 gives 255 and 8 gives 136.
                alpha = (highlight.contrast[code] & 15) * 17;
            }
            else
            {
                rgb = overlay.colours[code] & 0xFFFFFF;
                alpha = static_cast<int>(overlay.colours[code] >> 24);
            }
            // A clear code leaves the pixel untouched.
            if (alpha == 0)
                continue;
            uint8_t* px = line + x * 4;
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            // Bytes are in BGRA order. Alpha 128 of black over white gives (0*128 + 255*127)/255 =
            // 127.
            px[0] = static_cast<uint8_t>((b * alpha + px[0] * (255 - alpha)) / 255);
            px[1] = static_cast<uint8_t>((g * alpha + px[1] * (255 - alpha)) / 255);
            px[2] = static_cast<uint8_t>((r * alpha + px[2] * (255 - alpha)) / 255);
        }
    }
}
