#pragma once

#include "platform/framework/String.h"

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

class CWnd;

// An iteration point over the paths a file dialog returned; null at the end.
using POSITION = void*;

// The common open or save dialog. Filters are given as alternating display
// texts and patterns separated by "|" and ended by "||". The name buffer
// holds the platform's standard 260 characters.
class CFileDialog
{
public:
    static constexpr DWORD kStandardBufferSize = MAX_PATH;

    CFileDialog(BOOL bOpenFileDialog, const wchar_t* pszDefExt, const wchar_t* pszFileName, DWORD dwFlags,
                const wchar_t* pszFilter, CWnd* pParentWnd);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK or IDCANCEL; the reason for a cancel is in CommDlgExtendedError.
    virtual INT_PTR DoModal();

    // The one chosen path (single selection).
    CString GetPathName() const;
    // Over the standard buffer: a single path, or a folder and its names.
    virtual POSITION GetStartPosition();
    virtual CString GetNextPathName(POSITION& position) const;

    OPENFILENAMEW m_ofn = {};

protected:
    // The selection changed (OFN_ENABLEHOOK with OFN_EXPLORER only).
    virtual void OnFileNameChange() {}
    // The user pressed OK or Enter, before the dialog reads the name field.
    virtual void OnCommitSelection() {}
    // The characters the name field and folder need together, terminating
    // NULs included; 0 while no dialog runs.
    int GetSelectionSize() const;
    // The size in characters, terminating NUL included, that the running
    // dialog needs for a CDM_GETSPEC or CDM_GETFOLDERPATH text.
    int GetRequiredTextSize(UINT nMessage) const;
    // The explorer dialog itself, while it runs; null otherwise.
    HWND GetDialogWindow() const { return m_hDialog; }

private:
    static UINT_PTR CALLBACK HookProc(HWND hHook, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK DialogSubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR idSubclass, DWORD_PTR refData);

    BOOL m_bOpenFileDialog;
    std::wstring m_strFilter; // NUL-separated, as the platform wants it
    std::wstring m_strDefExt;
    // Grows the name buffer, before the dialog fills it, to hold what the
    // user chose: some platforms write a long selection past the end of the
    // buffer they were given instead of refusing it.
    void FitNameBufferToSelection();

    std::vector<wchar_t> m_fileName; // the name buffer; kStandardBufferSize at first
    HWND m_hDialog = nullptr;
};

// Puts the wait cursor up for as long as it lives, for work that keeps the
// window from answering.
class CWaitCursor
{
public:
    CWaitCursor()
        : m_hOld(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)))
    {
    }
    ~CWaitCursor() { ::SetCursor(m_hOld); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hOld;
};
