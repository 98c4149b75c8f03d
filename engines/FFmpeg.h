#pragma once

#include "engines/Media.h"
#include "engines/FFmpegReader.h"
#include "engines/PacketQueue.h"
#include "engines/PictureVerdict.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SDL_Overlay;
struct SDL_Surface;
class FFmpegOpener;
class PictureConverter;
class VideoPacer;

// What the video thread reports about each picture it shows.
struct FFmpegShownPicture
{
    long long nTimeStamp; // in the stream's time base; INT64_MIN when the picture had none
    double dSecondsPerTick;
    // When the pacer wanted it on screen (the decoding time when unpaced),
    // and when it got there.
    std::chrono::steady_clock::time_point dueAt;
    std::chrono::steady_clock::time_point shownAt;
    int nWidth;
    int nHeight;
};

// Settings the player leaves at their defaults; tests and the benchmark change them.
struct FFmpegOptions
{
    // How long opening and probing may take when nOpenTimeoutMs leaves it
    // to the engine. A web source is ended whatever it does: a server that
    // trickles, a handshake that never comes (RTSP, MMSH), a UDP port that
    // stays silent, an HLS list that names itself. A local file is read as
    // far as its demuxer needs (a Matroska file's attachments, an AVI's
    // index, an MP4's sample tables), and only a disk that answers slowly
    // meets its bound, which leaves the window answering within 30 s. The
    // constructor waits no longer whatever FFmpeg does: the open runs on a
    // thread of its own, and one that overstays, blocked in a read of a
    // network share say, is left to end alone and counts as failed.
    static constexpr int kWebOpenTimeoutMs = 8000;
    static constexpr int kLocalOpenTimeoutMs = 20000;

    // Off: every picture is shown as soon as it is decoded.
    bool bPaced = true;
    // Threads of the stream's decoder; 0: one for each core, up to a bound.
    int nDecodingThreads = 0;
    // A network read or connection attempt that makes no progress for this long fails.
    int nNetworkTimeoutMs = 10000;
    // Opening and probing must end within this; 0: the bound above for the
    // kind of source. Once open, a live stream plays on without a limit.
    int nOpenTimeoutMs = 0;
    // The most the open and probe may read from a web source: random bytes
    // can keep a demuxer searching for a start code for ever. A local file
    // has no such cap.
    long long nMaxOpenBytes = 32LL << 20;
    // Asked on the constructing thread every 10 to 20 ms while it waits for
    // the open: true ends the wait at once, and the open counts as cut.
    std::function<bool()> giveUp;
    // Called on the video thread after each picture shown.
    std::function<void(const FFmpegShownPicture&)> onPictureShown;
    // Reads the next packet in place of av_read_frame (same contract).
    std::function<int(AVFormatContext*, AVPacket*)> readPacket;
    // Called on the open's own thread before anything is opened, within the
    // open's bound: a test blocks there as a read from a slow disk would.
    std::function<void()> beforeOpen;
    // Called as the start reaches each of its steps on the way to the first
    // picture, on whichever thread takes it: the benchmark's breakdown.
    std::function<void(const char* pszStep)> onStartStep;
};

// Posted to the owner window when the video stream turns out to give no
// picture after the engine was made (wParam 0, lParam the engine's serial
// number). The owner answers with TakeLateNoPictures.
constexpr UINT WM_FFMPEG_NOPICTURES = WM_APP + 16;

// Plays media files and web addresses through FFmpeg: a reader thread fills
// one packet queue per stream kind, a video thread decodes the video queue and
// shows each picture through an SDL YV12 overlay in the shared video window.
// Video only: audio packets are read and counted, never played; there is no
// pause, stop, seek, volume or stream selection.
class FFmpeg : public CMedia
{
public:
    FFmpeg(CDebugDlg* pDebugDlg, HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, CString strTitle,
           CString strPath, COLORREF crBackground, HICON hIcon, RECT rcClient, RECT rcVideoArea,
           const FFmpegOptions& options = FFmpegOptions());
    ~FFmpeg() override;

    void SaveState() override {}
    void RestoreState() override {}
    LONGLONG GetCurrentFrame() override { return 0; }
    bool SaveScreenshot(CString, CString) override { return true; }
    void SetBasicVideoDestinationPosition(int, int, int, int) override {}
    HRESULT GetState(int*) override { return E_FAIL; }
    bool HasVideo() override { return m_nVideoStream >= 0; }
    bool HasAudio() override { return m_nAudioStream >= 0; }
    HRESULT Stop() override { return E_FAIL; }
    HRESULT Play() override { return E_FAIL; }
    HRESULT Pause() override { return E_FAIL; }
    void TogglePlayPause() override {}
    HRESULT SetPosition(int) override { return E_FAIL; }
    void SetVolume(int) override {}
    int GetVolume() override { return 0; }
    int GetDuration() override;
    int GetCurrentPosition() override;
    double GetFrameRate() override { return 0.0; }
    void SetBalance(int) override {}
    int GetBalance() override { return 0; }
    HRESULT GetPreferredAspectRatio(int*, int*) override { return E_FAIL; }
    int GetStreamCount(int) override { return 0; }
    HRESULT GetStreamInfo(int, GUID*, BOOL*, int*, CString*, LONGLONG*) override { return E_FAIL; }
    HRESULT SelectStream(int, int) override { return E_FAIL; }
    HRESULT SetRate(double) override { return E_FAIL; }
    double GetRate() override { return 0.0; }
    void GetDestinationVideoSize(int* pWidth, int* pHeight) override;
    HRESULT GetNativeVideoSize(int* pWidth, int* pHeight) override;
    void SetVideoWindowPosition(int nWidth, int nHeight) override;

    // Shows the last picture again (the video window's WM_PAINT).
    void RepaintVideo() override;

    unsigned GetSerial() const { return m_nSerial; }
    // After WM_FFMPEG_NOPICTURES: drops the video that gave no picture, and
    // answers whether it did so now. The input then plays as sound alone
    // when it has sound; without, the owner treats it as an input that did
    // not open.
    bool TakeLateNoPictures();

private:
    friend class FFmpegTestProbe;
    struct Judge;

    // How long the destructor waits for a reader to end before it leaves it
    // to end alone: one in a read of a share that died may never return.
    static constexpr DWORD kReaderStopWaitMs = 300;

    // A prefill that takes longer starts with what it has.
    static constexpr auto kPrefillTimeout = std::chrono::seconds(3);

    // Opening and reading (FFmpeg.cpp).
    int OpenMedia();
    void ChooseStreams();
    void OpenVideoDecoder();
    void StopThreads();
    void CloseInput();
    void TraceOpenError(int nResult);
    AVCodecContext* OpenStreamDecoder(std::atomic<int>& nStreamIndex);
    // Both false when the wait was given up (options' giveUp, or a stop).
    bool WaitForPrefill(bool bAskGiveUp, std::chrono::steady_clock::time_point deadline);
    bool IsPrefilled(bool hasVideo, bool hasAudio) const;
    bool AwaitPictureVerdict(std::chrono::steady_clock::time_point deadline, PictureVerdict::Outcome* pOutcome);
    bool IsGivenUp() const;
    void DropVideo();
    void SetUpVideoWindow(const RECT& rcClient);
    void StartStep(const char* pszStep) const;

    const FFmpegOptions m_options;
    // Serial number of this engine in the process, carried by its notices.
    const unsigned m_nSerial;
    // The reader thread and all it touches, which may outlive the engine.
    const std::shared_ptr<FFmpegReader> m_pReader;
    AVFormatContext*& m_pFormatCtx = m_pReader->pFormat;
    PacketQueue& m_audioQueue = m_pReader->audioQueue;
    PacketQueue& m_videoQueue = m_pReader->videoQueue;
    // References of their own to the first video packets, which the reader
    // hands to the video thread's first decoder past the video queue's
    // mutex (a resize holds it for as long as SDL takes to set up the
    // display).
    PacketQueue& m_probeQueue = m_pReader->probeQueue;
    std::atomic<int>& m_nLastReadResult = m_pReader->nLastReadResult;
    std::atomic<bool>& m_bStopDemux = m_pReader->bStop;
    // The streams the reader queues, as chosen before the video decoder
    // opened: a video stream without a decoder is still read, until it
    // turns out to give no picture.
    std::atomic<int>& m_nReaderVideoStream = m_pReader->nVideoStream;

    std::atomic<int> m_nVideoStream{-1};
    std::atomic<int> m_nAudioStream{-1};
    std::thread m_videoThread;
    std::atomic<bool> m_bStopVideo{false};
    AVStream* m_pVideoStream = nullptr;
    AVStream* m_pAudioStream = nullptr;
    // Whether the video stream gives pictures: set once, by the video thread
    // or by the constructor when the verdict is too slow to come.
    std::atomic<PictureVerdict::Outcome> m_verdict{PictureVerdict::Outcome::Pending};
    // Set once the first decoder has judged the packets the prefill brings;
    // the verdict may go on from there while the stream plays.
    std::atomic<bool> m_bFirstJudgementDone{false};
    // SDL was started (only for media that opened).
    bool m_bSdlStarted = false;
    // Set when the constructor has set the video window up: a picture shown
    // earlier would be wiped by its last resize.
    std::atomic<bool> m_bWindowReady{false};

    // Video output (FFmpegVideo.cpp).
    static int VideoThread(void* pEngine);
    void ShowVideo();
    bool HasSurface();
    // False when the stream gives no picture.
    bool ShowFirstPictureEarly(Judge& judge, AVFrame* pFrame, VideoPacer& pacer, int64_t* pShownTimeStamp);
    PictureVerdict::Outcome FindFirstPicture(Judge& judge, AVFrame* pFrame);
    PictureVerdict::Outcome SettleVerdict(PictureVerdict::Outcome outcome);
    void UseDecodingThreads();
    void WaitForFirstPictureWake(uint64_t nSeen);
    void WakeFirstPicture();
    // True when the decoder gave a picture (shown or not).
    bool DecodeAndShow(const AVPacket* pPacket, AVFrame* pFrame, VideoPacer& pacer, int64_t* pShownAhead);
    void ShowPicture(const AVFrame* pFrame, VideoPacer& pacer);
    // Converts and shows; the caller holds the video queue's mutex.
    bool DrawPicture(const AVFrame* pFrame);
    // Black over the whole window, until the first picture; the caller
    // holds the video queue's mutex.
    void DrawBlack();
    void WaitUntil(std::chrono::steady_clock::time_point due);
    bool FitOverlayToPicture(int nWidth, int nHeight);
    void ComputeTiming();

    AVCodecContext* m_pVideoCodecCtx = nullptr; // owned
    // From the stream, before the threads start: the reader may change the
    // stream's fields while it reads.
    double m_dSecondsPerTick = 0;
    double m_dClockFactor = 0;   // hundredths of a second per time-stamp unit
    double m_dFrameDuration = 0; // seconds

    // Guarded by the video queue's mutex.
    SDL_Surface* m_pSurface = nullptr;
    SDL_Overlay* m_pOverlay = nullptr;
    int m_nDisplayWidth = 0;
    int m_nDisplayHeight = 0;
    // The last picture shown (owned), for repaints.
    AVFrame* m_pShownPicture = nullptr;
    std::unique_ptr<PictureConverter> m_pConverter;

    // Size of the pictures the decoder gives; follows a change in mid-stream.
    std::atomic<int> m_nVideoWidth{0};
    std::atomic<int> m_nVideoHeight{0};
};
