#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/String.h"

class CLanguageTables;

// The countdown text: the number, one blank and the language's word for
// seconds as it stands ("15 Seconds", also "1 Seconds").
CString FormatCountdownText(int nSeconds, const CString& strSecondsWord);

// A countdown starts at 1 at least: one started lower would never reach the
// tick that ends it.
int CountdownStartSeconds(int nSeconds);

// A small modal dialog that shows seconds counting down once a second and
// ends itself with IDOK after the last one; its one button (and Esc) ends it
// with IDCANCEL. Each run starts from the full count, so one object can be
// run again.
class CCountdownDialog : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    CCountdownDialog(UINT nTemplateId, const wchar_t* pszSection, CLanguageTables* pLanguage, int nSeconds);

    // Countdown dialogs (CountdownDialogs.cpp)
    CString m_strCountdown;
    CLanguageTables* m_pLanguage; // not owned; null translates nothing
    int m_nSeconds;               // seconds still to show

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnBnClickedButtonAbbrechen();

private:
    void ShowCountdown();

    const wchar_t* m_pszSection;
    int m_nStartSeconds;
};

// Fifteen seconds to cancel the shutdown of Windows after playback; the
// caller shuts down only when the result is IDOK (the countdown ran out).
class CShutdownDialog : public CCountdownDialog
{
public:
    static constexpr int kSeconds = 15;

    CShutdownDialog();
    // Keeps the language tables for this run and runs the modal loop.
    virtual INT_PTR DoModal(CLanguageTables* pLanguage);
    using CCountdownDialog::DoModal;
};

// The delay before playback started with Ctrl held; "&Start" ends it early,
// and the caller starts playback whatever it returns.
class CPlaybackDelayDialog : public CCountdownDialog
{
public:
    CPlaybackDelayDialog(CLanguageTables* pLanguage, int nSeconds);
};
