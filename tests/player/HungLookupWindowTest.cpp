// A host whose name server never answers, handed over again and again,
// holds back only its own host: a web address on another host handed over
// after it plays. Through the real window and engine.
#include <winsock2.h>

#include "tests/player/MediaWindowFixture.h"

#include "engines/WebAddress.h"
#include "platform/nettrust/NetTrust.h"
#include "player/CmdLineInfo.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/BlockedNames.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"

#include <string>

namespace
{

// The player's own engine, with a web address held to a short bound.
CMedia* CreateShortBoundEngine(const FileEngineParams& params)
{
    FileEngineParams shortened = params;
    if (IsWebAddress(params.strPath))
        shortened.nOpenTimeoutMs = 1000;
    return CreateFFmpegEngine(shortened);
}

UINT WINAPI NoDoubleClickTime()
{
    return 0;
}

class HungLookupWindow : public MediaWindowFixture
{
protected:
    // A second start's address, handed over and worked off.
    void HandOver(const CString& strAddress)
    {
        CCmdLineInfo secondStart(nullptr);
        secondStart.ParseCommandLine(L"Lumetra.exe \"" + strAddress + L"\"");
        CLumetraApp::HandOverCommandLine(dlg->m_hWnd, secondStart);
        PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; }, 30000);
    }

    CCmdLineInfo cmdLine{nullptr};
};

TEST_F(HungLookupWindow, AnotherHostPlaysAfterOneWhoseLookupsHang)
{
    SKIP_WITHOUT_FIXTURES();
    ClearProxyEnvironment();
    LoopbackHttpServer server;
    server.AddBody("/clip.mkv", ReadWholeFile(FixturePath(L"clip.mkv")));
    const BlockedNames names;
    OpenWindow();
    dlg->m_pfnCreateFileEngine = &CreateShortBoundEngine;
    dlg->m_pCmdLineInfo = &cmdLine;
    dlg->m_pLanguage = nullptr;
    dlg->m_pfnGetDoubleClickTime = &NoDoubleClickTime;

    const CString strDead = CString::FromUtf8("http://" + BlockedNames::Name("dead") + "/live.ts");
    for (int n = 0; n <= LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME; ++n)
    {
        HandOver(strDead);
        EXPECT_EQ(dlg->m_pMedia, nullptr) << n;
    }
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME, names.StartedWhenAtLeast(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME));

    CString strClip;
    strClip.Format(L"http://localhost:%d/clip.mkv", server.Port());
    HandOver(strClip);
    EXPECT_TRUE(PumpUntil([&] { return Title() == MediaTitle(strClip, L" - PLAY"); }, 20000))
        << CString(Title().c_str()).ToUtf8();
    dlg->CloseMedia(true);
}

} // namespace
