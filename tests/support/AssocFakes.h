#pragma once

// Test doubles for the seams of the file-type registration: the shell's
// default-programs interface and the elevated self-start. Header-only, for
// any test executable that links the core layer.

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/AssocRegistration.h"
#include "core/ProcessLauncher.h"

// Keeps the effective default application per dotted extension. While it
// lives it is g_pAssocRegistration, so the default-programs path is taken.
class CFakeAssocRegistration : public CAssocRegistration
{
public:
    CFakeAssocRegistration() { g_pAssocRegistration = this; }
    ~CFakeAssocRegistration() override { g_pAssocRegistration = nullptr; }

    HRESULT QueryAppIsDefault(const wchar_t* dottedExtension, const wchar_t* appName, BOOL* pIsDefault) override
    {
        ++m_nQueries;
        if (FAILED(m_hrQuery))
            return m_hrQuery;
        const auto found = m_defaults.find(dottedExtension);
        *pIsDefault = found != m_defaults.end() && found->second == appName;
        return S_OK;
    }

    HRESULT SetAppAsDefault(const wchar_t* appName, const wchar_t* dottedExtension) override
    {
        m_setCalls.emplace_back(appName, dottedExtension);
        if (SUCCEEDED(m_hrSet))
            m_defaults[dottedExtension] = appName;
        return m_hrSet;
    }

    std::map<std::wstring, std::wstring> m_defaults;               // ".mp3" -> application
    std::vector<std::pair<std::wstring, std::wstring>> m_setCalls; // (application, ".mp3")
    HRESULT m_hrQuery = S_OK;                                      // E_NOTIMPL is what Wine answers
    HRESULT m_hrSet = S_OK;
    int m_nQueries = 0;
};

// Records the programs it is asked to start instead of starting anything.
class CFakeProcessLauncher : public CProcessLauncher
{
public:
    CFakeProcessLauncher()
        : m_pPrevious(CProcessLauncher::Replace(this))
    {
    }
    ~CFakeProcessLauncher() override { CProcessLauncher::Replace(m_pPrevious); }

    bool RunElevatedAndWait(const CString& program, const CString& parameters) override
    {
        m_starts.emplace_back(program.Str(), parameters.Str());
        if (m_bStarts && m_onStart)
            m_onStart(parameters);
        return m_bStarts;
    }

    bool StartProgram(const CString& program, const CString& parameters) override
    {
        m_programStarts.emplace_back(program.Str(), parameters.Str());
        return m_bProgramStarts;
    }

    std::vector<std::pair<std::wstring, std::wstring>> m_starts; // (program, parameters)
    bool m_bStarts = true;
    // Plain starts (no elevation, no wait), recorded the same way.
    std::vector<std::pair<std::wstring, std::wstring>> m_programStarts;
    bool m_bProgramStarts = true;
    // Stands in for the started program's work.
    std::function<void(const CString& parameters)> m_onStart;

private:
    CProcessLauncher* m_pPrevious;
};
