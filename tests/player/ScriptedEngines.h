#pragma once

#include "player/FileEngineFactory.h"
#include "tests/engines/FakeMedia.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Engines the main window creates through its factory seam. The test says
// which paths fail to open and what the engines answer; the calls they
// receive are logged here, so they can be read after the window deleted the
// engine. One lab at a time.
class EngineLab
{
public:
    EngineLab() { s_pCurrent = this; }
    ~EngineLab() { s_pCurrent = nullptr; }
    EngineLab(const EngineLab&) = delete;
    EngineLab& operator=(const EngineLab&) = delete;

    static CMedia* Create(const FileEngineParams& params);
    // The window's look at the disk, asked on its looking thread while the
    // window waits: a name isMissing picks is not there.
    static bool IsMissing(const CString& name);

    std::set<std::wstring> failingPaths;
    bool bHasVideo = true;
    int nPosition = 0; // 1/100 s; SetPosition moves it
    int nDuration = 6000;
    double dRate = 1.0; // what GetRate answers
    std::set<double> refusedRates;
    bool bHasAudio = false;
    int nVolume = 0;          // what GetVolume answers; SetVolume changes it
    std::vector<int> volumes; // every SetVolume
    // Runs inside Play, as a modal countdown or an engine call would.
    std::function<void()> onPlay;

    // Runs as each engine is made, before it reports whether it opened.
    std::function<void(const FileEngineParams&)> onCreate;
    // Null: every name is there.
    std::function<bool(const std::wstring&)> isMissing;

    std::vector<std::wstring> createdPaths; // in order of creation
    std::vector<DWORD> openTimeouts;        // what each was given
    std::vector<std::string> calls;         // "play", "pause", "seek 300", "rate 1.5", ...
    int nAlive = 0;

private:
    static EngineLab* s_pCurrent;
};

class ScriptedEngine : public FakeMedia
{
public:
    ScriptedEngine(const FileEngineParams& params, EngineLab& lab)
        : FakeMedia(params.hOwner, params.pSettings, params.rcVideoArea),
          m_lab(lab)
    {
        m_strPath = params.strPath;
        m_bOpened = lab.failingPaths.count(params.strPath.GetString()) == 0;
        bHasVideo = lab.bHasVideo;
        nNativeWidth = 320;
        nNativeHeight = 240;
        RefreshSourceVideoSize();
        ++m_lab.nAlive;
    }
    ~ScriptedEngine() override { --m_lab.nAlive; }

    HRESULT Play() override
    {
        m_lab.calls.push_back("play");
        if (m_lab.onPlay)
            m_lab.onPlay();
        return S_OK;
    }
    HRESULT Pause() override
    {
        m_lab.calls.push_back("pause");
        return S_OK;
    }
    HRESULT SetPosition(int nPosition) override
    {
        m_lab.calls.push_back("seek " + std::to_string(nPosition));
        m_lab.nPosition = nPosition;
        return S_OK;
    }
    int GetCurrentPosition() override { return m_lab.nPosition; }
    int GetDuration() override { return m_lab.nDuration; }
    HRESULT SetRate(double dRate) override
    {
        m_lab.calls.push_back("rate " + std::to_string(dRate).substr(0, 3));
        return m_lab.refusedRates.count(dRate) ? E_FAIL : S_OK;
    }
    bool HasAudio() override { return m_lab.bHasAudio; }
    void SetVolume(int nVolume) override
    {
        m_lab.volumes.push_back(nVolume);
        m_lab.nVolume = nVolume;
    }
    int GetVolume() override { return m_lab.nVolume; }
    double GetRate() override { return m_lab.dRate; }

private:
    EngineLab& m_lab;
};

inline EngineLab* EngineLab::s_pCurrent = nullptr;

inline CMedia* EngineLab::Create(const FileEngineParams& params)
{
    s_pCurrent->createdPaths.push_back(params.strPath.GetString());
    s_pCurrent->openTimeouts.push_back(params.nOpenTimeoutMs);
    if (s_pCurrent->onCreate)
        s_pCurrent->onCreate(params);
    return new ScriptedEngine(params, *s_pCurrent);
}

inline bool EngineLab::IsMissing(const CString& name)
{
    return s_pCurrent && s_pCurrent->isMissing && s_pCurrent->isMissing(name.GetString());
}
