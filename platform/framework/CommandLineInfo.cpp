/*
 * Splits the command line with CommandLineToArgvW, skips the program name, and passes each
 * argument on with one leading flag sign stripped.
 */
#include "platform/framework/CommandLineInfo.h"

#include <shellapi.h>

void CCommandLineInfo::ParseParam(const wchar_t* param, BOOL isFlag, BOOL)
{
    if (!isFlag && m_strFileName.IsEmpty())
        m_strFileName = param;
}

void CCommandLineInfo::ParseCommandLine(const wchar_t* commandLine)
{
    if (!commandLine || !*commandLine)
        return; // CommandLineToArgvW would answer with our own path
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args)
        return;
    for (int i = 1; i < count; ++i)
    {
        const wchar_t* param = args[i];
        BOOL isFlag = param[0] == L'/' || param[0] == L'-';
        ParseParam(isFlag ? param + 1 : param, isFlag, i == count - 1);
    }
    // CommandLineToArgvW returns the array as one block, freed here with LocalFree.
    LocalFree(args);
}
