// The DVD navigator's audio decoder: every kind of audio a disc carries, and
// a stream that changes its channels, sample size or rate on the way, comes
// out as 48 kHz stereo with the sound it carries.
#include "platform/dvd/DvdDecoders.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct SLpcmFormat
{
    int channels;
    int bits; // 16 or 24
    int rate; // 48000 or 96000
};

// One packet as the pack splitter hands it over: the three LPCM header bytes
// (frame number, quantisation/rate/channels, dynamic range), then big-endian
// samples, every channel carrying its own constant value.
std::vector<uint8_t> LpcmPacket(const SLpcmFormat& format, int frames, const std::vector<int16_t>& values)
{
    const uint8_t quant = format.bits == 24 ? 2 : 0;
    const uint8_t rate = format.rate == 96000 ? 1 : 0;
    std::vector<uint8_t> packet = {0x01, static_cast<uint8_t>(quant << 6 | rate << 4 | (format.channels - 1)), 0x80};
    if (format.bits == 16)
    {
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < format.channels; ++c)
            {
                packet.push_back(static_cast<uint8_t>(values[c] >> 8));
                packet.push_back(static_cast<uint8_t>(values[c] & 0xFF));
            }
    }
    else
    {
        // Silence only: 24-bit samples are stored in split groups, and zero
        // reads the same in any of them.
        packet.resize(packet.size() + static_cast<size_t>(frames) * format.channels * 3, 0);
    }
    return packet;
}

struct SOutput
{
    long frames = 0;
    std::vector<int16_t> last; // the last chunk, interleaved stereo
};

SOutput DecodeLpcm(CDvdAudioDecoder& decoder, const SLpcmFormat& format, const std::vector<int16_t>& values)
{
    SOutput out;
    // Enough packets that a resampler's delay is long gone in the last one.
    for (int n = 0; n < 8; ++n)
    {
        const std::vector<uint8_t> packet = LpcmPacket(format, 240, values);
        decoder.Decode(SDvdPacket::Kind::Lpcm, packet.data(), static_cast<int>(packet.size()), 0,
                       [&](const int16_t* pcm, int frames, int64_t) {
                           out.frames += frames;
                           out.last.assign(pcm, pcm + frames * CDvdAudioDecoder::kChannels);
                       });
    }
    return out;
}

} // namespace

TEST(DvdAudio, LpcmFormatChangesInsideTheStreamRebuildTheResampler)
{
    const struct
    {
        const char* what;
        SLpcmFormat format;
        std::vector<int16_t> values;
        int left; // expected, within a few steps
        int right;
    } phases[] = {
        {"8 channels of 24 bits", {8, 24, 48000}, {}, 0, 0},
        // A mono centre goes to both sides at -3 dB.
        {"mono 16 bits", {1, 16, 48000}, {8000}, 5657, 5657},
        {"stereo 16 bits", {2, 16, 48000}, {1000, -3000}, 1000, -3000},
        {"stereo 16 bits at 96 kHz", {2, 16, 96000}, {-2000, 2500}, -2000, 2500},
        {"mono 16 bits again", {1, 16, 48000}, {-8000}, -5657, -5657},
    };
    CDvdAudioDecoder decoder;
    for (const auto& phase : phases)
    {
        const SOutput out = DecodeLpcm(decoder, phase.format, phase.values);
        // 8 packets of 240 frames, at 48 kHz whatever came in; a rate change
        // keeps some frames back in the resampler.
        const long expected = 8L * 240 * 48000 / phase.format.rate;
        EXPECT_NEAR(out.frames, expected, 64) << phase.what;
        ASSERT_GE(out.last.size(), 20u) << phase.what;
        for (size_t i = 0; i + 1 < out.last.size(); i += 2)
        {
            ASSERT_NEAR(out.last[i], phase.left, 3) << phase.what << ", frame " << i / 2;
            ASSERT_NEAR(out.last[i + 1], phase.right, 3) << phase.what << ", frame " << i / 2;
        }
    }
}

namespace
{

std::wstring SoundDiscTitle()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"LUMETRA_DVD_FIXTURES", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder) + L"\\sound\\VIDEO_TS\\VTS_01_1.VOB";
}

struct STrack
{
    long frames = 0;
    long crossings = 0; // upward zero crossings of the left channel
    int peak = 0;
    bool below = false;
    int unstamped = 0;             // chunks that came out without a time
    int64_t next = AV_NOPTS_VALUE; // where the chunk before ended, 90 kHz
    int64_t largestStep = 0;       // between that and the next chunk's time
};

} // namespace

// The sound disc of make-dvd.sh, read pack by pack as the navigator reads it:
// AC-3 going from 5.1 to stereo half-way, LPCM and DTS each give their tone
// for the whole title. A pack's time stamp names only the first frame that
// starts in it: every chunk still comes out with its time, right after the
// chunk before.
TEST(DvdAudio, EveryAudioKindOfTheSoundDiscDecodesToItsTone)
{
    const std::wstring path = SoundDiscTitle();
    if (path.empty())
        GTEST_SKIP() << "LUMETRA_DVD_FIXTURES is not set (see make-dvd.sh)";
    FILE* file = _wfopen(path.c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> vob;
    uint8_t chunk[2048];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        vob.insert(vob.end(), chunk, chunk + got);
    std::fclose(file);

    const struct
    {
        SDvdPacket::Kind kind;
        const char* what;
        int hertz;
        bool optional; // made only where the host's ffmpeg can encode it
    } tracks[] = {
        {SDvdPacket::Kind::Ac3, "AC-3, 5.1 then stereo", 440, false},
        {SDvdPacket::Kind::Lpcm, "LPCM", 660, false},
        {SDvdPacket::Kind::Dts, "DTS", 330, true},
    };
    for (const auto& track : tracks)
    {
        CDvdAudioDecoder decoder;
        STrack out;
        int packets = 0;
        for (size_t at = 0; at + 2048 <= vob.size(); at += 2048)
        {
            SDvdPacket found[16];
            const int count = SplitDvdPack(vob.data() + at, 2048, found, 16);
            for (int i = 0; i < count; ++i)
            {
                if (found[i].kind != track.kind || found[i].number != 0)
                    continue;
                ++packets;
                decoder.Decode(track.kind, found[i].data, found[i].size,
                               found[i].hasPts ? found[i].pts : AV_NOPTS_VALUE,
                               [&](const int16_t* pcm, int frames, int64_t pts) {
                                   if (pts == AV_NOPTS_VALUE)
                                       ++out.unstamped;
                                   else if (out.next != AV_NOPTS_VALUE)
                                       out.largestStep = std::max(out.largestStep, std::abs(pts - out.next));
                                   if (pts != AV_NOPTS_VALUE)
                                       out.next = pts + frames * 90000LL / CDvdAudioDecoder::kRate;
                                   for (int f = 0; f < frames; ++f)
                                   {
                                       const int16_t left = pcm[f * CDvdAudioDecoder::kChannels];
                                       // With some hysteresis: coding noise near
                                       // zero is no crossing.
                                       if (left < -256)
                                           out.below = true;
                                       else if (left > 256 && out.below)
                                       {
                                           ++out.crossings;
                                           out.below = false;
                                       }
                                       out.peak = std::max(out.peak, std::abs(static_cast<int>(left)));
                                   }
                                   out.frames += frames;
                               });
            }
        }
        if (packets == 0 && track.optional)
            continue;
        ASSERT_GT(packets, 0) << track.what;
        // Four seconds of the title, give or take the encoders' padding.
        EXPECT_NEAR(out.frames, 4 * CDvdAudioDecoder::kRate, CDvdAudioDecoder::kRate / 5) << track.what;
        EXPECT_GT(out.peak, 1000) << track.what;
        const double hertz = out.crossings * static_cast<double>(CDvdAudioDecoder::kRate) / std::max(out.frames, 1L);
        EXPECT_NEAR(hertz, track.hertz, track.hertz / 20.0) << track.what;
        EXPECT_EQ(out.unstamped, 0) << track.what;
        // The stamps the disc gives stray by up to a DTS frame (960) from
        // where the sound before them ended; a chunk timed by the one
        // before it lands right at its end.
        EXPECT_LE(out.largestStep, 1000) << track.what;
    }
}
