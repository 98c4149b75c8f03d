// The program's entry point. Kept out of the platform library so that test
// executables with their own main do not pull it in.
#include "platform/framework/WinApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand)
{
    CWinApp* app = CWinApp::Instance();
    if (!app)
        return 1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = showCommand;
    // Returning normally lets static destruction tear the application down.
    return app->InitInstance() ? app->Run() : app->ExitInstance();
}
