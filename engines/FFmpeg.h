#pragma once

#include "engines/Media.h"
#include "engines/PacketQueue.h"

#include <atomic>
#include <chrono>
#include <functional>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SDL_Overlay;
struct SDL_Surface;
struct SDL_Thread;
class PictureConverter;
class VideoPacer;

// What the video thread reports about each picture it shows.
struct FFmpegShownPicture
{
    long long nTimeStamp;  // in the stream's time base; INT64_MIN when the picture had none
    double dSecondsPerTick;
    std::chrono::steady_clock::time_point shownAt;
    int nWidth;
    int nHeight;
};

// Settings the player leaves at their defaults; tests and the benchmark change them.
struct FFmpegOptions
{
    // Off: every picture is shown as soon as it is decoded.
    bool bPaced = true;
    // A network read or connection attempt that makes no progress for this long fails.
    int nNetworkTimeoutMs = 10000;
    // Called on the video thread after each picture shown.
    std::function<void(const FFmpegShownPicture&)> onPictureShown;
};

// Plays media files and web addresses through FFmpeg: a reader thread fills
// one packet queue per stream kind, a video thread decodes the video queue and
// shows each picture through an SDL YV12 overlay in the shared video window.
// Video only: audio packets are read and counted, never played; there is no
// pause, stop, seek, volume or stream selection.
class FFmpeg : public CMedia
{
public:
    FFmpeg(CDebugDlg* pDebugDlg, HINSTANCE hInstance, HWND hOwner, CSettings* pSettings,
           CString strTitle, CString strPath, COLORREF crBackground, HICON hIcon, RECT rcClient,
           RECT rcVideoArea, const FFmpegOptions& options = FFmpegOptions());
    ~FFmpeg() override;

    void SaveState() override {}
    void RestoreState() override {}
    LONGLONG GetCurrentFrame() override { return 0; }
    void SaveScreenshot(CString, CString) override {}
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

private:
    friend class FFmpegTestProbe;

    int OpenInputFile();
    AVCodecContext* OpenStreamDecoder(std::atomic<int>& nStreamIndex);
    static int InterruptCallback(void* pEngine);
    void WaitForPrefill();

    static int DemuxThread(void* pEngine);
    void ReadPackets();

    // Video output (FFmpegVideo.cpp).
    static int VideoThread(void* pEngine);
    void ShowVideo();
    void DecodeAndShow(const AVPacket* pPacket, AVFrame* pFrame, VideoPacer& pacer,
                       PictureConverter& converter);
    void ShowPicture(const AVFrame* pFrame, VideoPacer& pacer, PictureConverter& converter);
    void WaitUntil(std::chrono::steady_clock::time_point due);
    bool FitOverlayToPicture(int nWidth, int nHeight);
    double GetFrameDuration() const;

    const FFmpegOptions m_options;

    std::atomic<int> m_nVideoStream{-1};
    std::atomic<int> m_nAudioStream{-1};
    SDL_Thread* m_pDemuxThread = nullptr;
    SDL_Thread* m_pVideoThread = nullptr;
    std::atomic<bool> m_bStopDemux{false};
    std::atomic<bool> m_bStopVideo{false};
    AVFormatContext* m_pFormatCtx = nullptr;
    AVCodecContext* m_pVideoCodecCtx = nullptr;  // owned
    AVStream* m_pVideoStream = nullptr;
    AVStream* m_pAudioStream = nullptr;
    PacketQueue m_audioQueue{PacketQueue::Storage::CountOnly};
    PacketQueue m_videoQueue;
    std::atomic<int> m_nLastReadResult{0};

    // Guarded by the video queue's mutex.
    SDL_Surface* m_pSurface = nullptr;
    SDL_Overlay* m_pOverlay = nullptr;
    int m_nDisplayWidth = 0;
    int m_nDisplayHeight = 0;

    // Size of the pictures the decoder gives; follows a change in mid-stream.
    std::atomic<int> m_nVideoWidth{0};
    std::atomic<int> m_nVideoHeight{0};
    double m_dClockFactor = 0;  // hundredths of a second per time-stamp unit
};
