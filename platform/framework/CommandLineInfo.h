#pragma once

#include "platform/framework/String.h"

// Splits a command line into arguments and hands each one to ParseParam.
class CCommandLineInfo
{
public:
    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One call per argument after the program name, in order, with one
    // leading '/' or '-' removed (isFlag tells whether one was); isLast marks
    // the final argument. The base takes the first non-flag as the file name.
    virtual void ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast);

    // commandLine includes the program name, as GetCommandLineW returns it.
    void ParseCommandLine(const wchar_t* commandLine);

    CString m_strFileName;
};
