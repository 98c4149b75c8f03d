#pragma once

#include "platform/framework/String.h"

class CCommandLineInfo;
class CWnd;

// The program's one application object, a global built by static
// initialisation. The entry point (AppEntry.cpp) calls InitInstance and runs
// the message loop only when it returns TRUE.
class CWinApp
{
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The application object, or null while there is none.
    static CWinApp* Instance();

    virtual BOOL InitInstance();
    virtual int Run();          // message loop until WM_QUIT, then ExitInstance
    virtual int ExitInstance(); // the process exit code

    // Parses GetCommandLineW() into info.
    void ParseCommandLine(CCommandLineInfo& info);

    HINSTANCE m_hInstance;            // valid from construction on
    const wchar_t* m_lpCmdLine = L""; // arguments after the program name
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr; // not owned
    CString m_strAppName;

private:
    int m_exitCode = 0;
};

// The application's main window, or null.
CWnd* GetAppMainWindow();
// Module whose resources (dialogs, strings, icons) the framework loads.
HINSTANCE GetResourceInstance();
