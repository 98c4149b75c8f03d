#pragma once

#include "platform/framework/CommandLineInfo.h"

class CLumetraApp;

// The program's command line: the media file, the on/off options, the options
// with a value and the maintenance switches, which go straight into the
// application object. "/language:" is the one option that acts while parsing:
// it writes the built-in language into the registry for this very start.
// A second start's hand-over replaces the texts and the carried flags.
class CCmdLineInfo : public CCommandLineInfo
{
public:
    explicit CCmdLineInfo(CLumetraApp* pApp);

    void ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast) override;

    // What the usage box shows after the application name.
    static CString GetUsageText();

    CString GetAudio() const { return m_strAudio; }
    CString GetBorderCol() const { return m_strBorderCol; }
    CString GetSize() const { return m_strSize; }
    CString GetWndPos() const { return m_strWndPos; }
    CString GetJumpToPos() const { return m_strJumpToPos; }
    void SetAudio(const CString& text) { m_strAudio = text; }
    void SetBorderCol(const CString& text) { m_strBorderCol = text; }
    void SetSize(const CString& text) { m_strSize = text; }
    void SetWndPos(const CString& text) { m_strWndPos = text; }
    void SetJumpToPos(const CString& text) { m_strJumpToPos = text; }

    int GetCompact() const { return m_bCompact; }
    int GetNoCompact() const { return m_bNoCompact; }
    int GetNoSplash() const { return m_bNoSplash; }
    int GetCenter() const { return m_bCenter; }
    int GetPlay() const { return m_bPlay; }
    int GetPause() const { return m_bPause; }
    int GetLoop() const { return m_bLoop; }
    int GetFullscreen() const { return m_bFullscreen; }
    int GetNoLoop() const { return m_bNoLoop; }
    int GetNoFullscreen() const { return m_bNoFullscreen; }
    int GetClose() const { return m_bClose; }
    int GetBorder() const { return m_bBorder; }
    int GetNoBorder() const { return m_bNoBorder; }
    int GetMute() const { return m_bMute; }
    int GetNoMute() const { return m_bNoMute; }
    int GetHelp() const { return m_bHelp; }
    int GetDebug() const { return m_bDebug; }
    int GetSystray() const { return m_bSystray; }
    int GetHide() const { return m_bHide; }

    // The flags a second start hands over.
    void SetCompact(int on) { m_bCompact = on; }
    void SetNoCompact(int on) { m_bNoCompact = on; }
    void SetNoSplash(int on) { m_bNoSplash = on; }
    void SetCenter(int on) { m_bCenter = on; }
    void SetPlay(int on) { m_bPlay = on; }
    void SetPause(int on) { m_bPause = on; }
    void SetLoop(int on) { m_bLoop = on; }
    void SetFullscreen(int on) { m_bFullscreen = on; }
    void SetNoLoop(int on) { m_bNoLoop = on; }
    void SetNoFullscreen(int on) { m_bNoFullscreen = on; }
    void SetBorder(int on) { m_bBorder = on; }
    void SetNoBorder(int on) { m_bNoBorder = on; }
    void SetMute(int on) { m_bMute = on; }
    void SetNoMute(int on) { m_bNoMute = on; }

private:
    void ParseWord(const wchar_t* param);
    // Each true when the argument names such an option.
    bool ParseValuedOptions(const CString& param, const CString& lowerParam);
    static bool StoreStartLanguage(const CString& param, const CString& lowerParam);

    CString m_strAudio;
    CString m_strBorderCol;
    CString m_strSize;
    CString m_strWndPos;
    CString m_strJumpToPos;
    int m_bCompact = 0;
    int m_bNoCompact = 0;
    int m_bNoSplash = 0;
    int m_bCenter = 0;
    int m_bPlay = 0;
    int m_bPause = 0;
    int m_bLoop = 0;
    int m_bFullscreen = 0;
    int m_bNoLoop = 0;
    int m_bNoFullscreen = 0;
    int m_bClose = 0;
    int m_bBorder = 0;
    int m_bNoBorder = 0;
    int m_bMute = 0;
    int m_bNoMute = 0;
    int m_bHelp = 0;
    int m_bDebug = 0;
    int m_bSystray = 0;
    int m_bHide = 0;
    CLumetraApp* m_pApp; // not owned; receives the maintenance switches
};
