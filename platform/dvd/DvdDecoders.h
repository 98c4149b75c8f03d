#pragma once

#include <windows.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cstdint>
#include <functional>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

// What the DVD navigator does with the blocks it reads: split program-stream
// packs into packets, decode them with FFmpeg and compose the picture with
// its subpicture and button highlight. Nothing here knows about DirectShow.

// One elementary-stream packet found in a 2048-byte pack. data points into
// the pack.
struct SDvdPacket
{
    enum class Kind
    {
        Video,
        Ac3,
        Mpeg,
        Lpcm,
        Dts,
        Subpicture,
    };
    Kind kind = Kind::Video;
    int number = 0; // sub-stream (audio 0-7, subpicture 0-31)
    bool hasPts = false;
    int64_t pts = 0; // 90 kHz
    const uint8_t* data = nullptr;
    int size = 0;
};

// Splits one pack; packets of kinds we do not play are left out. Returns
// the number written, at most maxPackets; a malformed pack gives what was
// found before the fault.
int SplitDvdPack(const uint8_t* pack, int length, SDvdPacket* packets, int maxPackets);

// MPEG-2 video. Pictures come out through the callback with a 90 kHz time
// (AV_NOPTS_VALUE when the stream gave none).
class CDvdVideoDecoder
{
public:
    using PictureSink = std::function<void(const AVFrame& frame, int64_t pts)>;

    CDvdVideoDecoder();
    ~CDvdVideoDecoder();
    CDvdVideoDecoder(const CDvdVideoDecoder&) = delete;
    CDvdVideoDecoder& operator=(const CDvdVideoDecoder&) = delete;

    bool IsOpen() const { return m_context != nullptr; }
    void Decode(const uint8_t* data, int size, int64_t pts, const PictureSink& sink);
    // Emits the pictures still held for reordering (a still frame, an end).
    void Drain(const PictureSink& sink);
    void Reset();

private:
    void Receive(const PictureSink& sink);

    AVCodecContext* m_context = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};

// AC-3, MPEG audio, LPCM and DTS, resampled to 16-bit stereo at 48 kHz.
// A packet's time belongs to the first frame starting in it: the frames
// after it come out with the time where the one before ended.
class CDvdAudioDecoder
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    using PcmSink = std::function<void(const int16_t* samples, int frames, int64_t pts)>;

    CDvdAudioDecoder();
    ~CDvdAudioDecoder();
    CDvdAudioDecoder(const CDvdAudioDecoder&) = delete;
    CDvdAudioDecoder& operator=(const CDvdAudioDecoder&) = delete;

    // Decodes a packet of the given kind; a change of kind reopens.
    void Decode(SDvdPacket::Kind kind, const uint8_t* data, int size, int64_t pts, const PcmSink& sink);
    void Reset();

private:
    bool Open(SDvdPacket::Kind kind);
    void Close();
    void Receive(const PcmSink& sink);

    SDvdPacket::Kind m_kind = SDvdPacket::Kind::Video; // Video = nothing open
    AVCodecContext* m_context = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    SwrContext* m_resampler = nullptr;
    // What the resampler was built for.
    AVChannelLayout m_inLayout{};
    int m_inFormat = -1;
    int m_inRate = 0;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    std::vector<int16_t> m_pcm;
    int64_t m_nextPts = INT64_MIN; // 90 kHz, where the last frame ended; AV_NOPTS_VALUE = not known
};

// A decoded subpicture: 2-bit colour codes and the colours the stream gave
// them (0xAARRGGBB), in video coordinates.
struct SDvdOverlay
{
    int64_t pts = 0;
    int64_t end = INT64_MAX; // 90 kHz; INT64_MAX until replaced
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> codes;
    uint32_t colours[4] = {};
    bool forced = false;
};

// The selected button: inside area the codes take these colours instead.
struct SDvdHighlight
{
    bool active = false;
    RECT area{};
    uint8_t colour[4] = {};   // indexes into the colour table
    uint8_t contrast[4] = {}; // 0 (clear) to 15 (solid)
};

class CDvdSubpictureDecoder
{
public:
    CDvdSubpictureDecoder();
    ~CDvdSubpictureDecoder();
    CDvdSubpictureDecoder(const CDvdSubpictureDecoder&) = delete;
    CDvdSubpictureDecoder& operator=(const CDvdSubpictureDecoder&) = delete;

    // The disc's 16-entry colour table (0x00YYCrCb each); reopens the decoder.
    void SetColourTable(const uint32_t* yCrCb);
    const uint32_t* RgbTable() const { return m_rgb; }
    void Decode(const uint8_t* data, int size, int64_t pts, const std::function<void(SDvdOverlay&&)>& sink);
    void Reset();

private:
    void Open();
    void Close();

    AVCodecContext* m_context = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    AVPacket* m_packet = nullptr;
    uint32_t m_rgb[16] = {};
    bool m_haveTable = false;
};

// Converts a picture into a bottom-up RGB32 image of a fixed size and blends
// the overlay and highlight over it.
class CDvdPictureComposer
{
public:
    CDvdPictureComposer(int width, int height);
    ~CDvdPictureComposer();
    CDvdPictureComposer(const CDvdPictureComposer&) = delete;
    CDvdPictureComposer& operator=(const CDvdPictureComposer&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    long ImageSize() const { return static_cast<long>(m_width) * m_height * 4; }

    // Keeps the picture (for redrawing a still with a new highlight) and
    // composes it into image().
    void SetPicture(const AVFrame& frame);
    bool HasPicture() const { return !m_base.empty(); }
    void Compose(const SDvdOverlay* overlay, const SDvdHighlight& highlight, const uint32_t* rgbTable);
    const std::vector<uint8_t>& Image() const { return m_image; }

    // Blends codes into a bottom-up RGB32 image; exposed for tests.
    static void Blend(uint8_t* image, int width, int height, const SDvdOverlay& overlay, const SDvdHighlight& highlight,
                      const uint32_t* rgbTable);

private:
    int m_width;
    int m_height;
    SwsContext* m_scaler = nullptr;
    std::vector<uint8_t> m_base;
    std::vector<uint8_t> m_image;
};

// The colour of a table entry 0x00YYCrCb as 0x00RRGGBB.
uint32_t DvdYCrCbToRgb(uint32_t yCrCb);
