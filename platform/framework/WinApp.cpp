/*
 * Keeps a pointer to the first application object built, so free functions can reach the main
 * window and module handle. Later objects never replace it, and only the object it points to
 * clears it. Run pumps messages until PumpMessage returns false and then returns ExitInstance's
 * code.
 */
#include "platform/framework/WinApp.h"

#include "platform/framework/CommandLineInfo.h"
#include "platform/framework/MessageLoop.h"

namespace
{
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const wchar_t* appName)
    : m_hInstance(GetModuleHandleW(nullptr)),
      m_strAppName(appName)
{
    // Only the first object registers; any later one leaves the global alone.
    if (!g_app)
        g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* CWinApp::Instance()
{
    return g_app;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // PumpMessage is given m_exitCode to fill in; by default ExitInstance returns that value.
    while (PumpMessage(&m_exitCode))
    {
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return m_exitCode;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    info.ParseCommandLine(GetCommandLineW());
}

CWnd* GetAppMainWindow()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

HINSTANCE GetResourceInstance()
{
    // With no application object, resources come from the executable module.
    return g_app ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}
