#pragma once

#include "platform/framework/Wnd.h"

// A dialog from a template resource (or an in-memory DLGTEMPLATE), run
// modally with the framework's own message loop or created modeless.
class CDialog : public CWnd
{
    DECLARE_MESSAGE_TABLE()

public:
    CDialog() = default; // for InitModalIndirect / CreateIndirect
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const wchar_t* templateName, CWnd* parent = nullptr);

    BOOL InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);

    // Runs until EndDialog and returns its result; -1 when the dialog could
    // not be created (or a WM_QUIT arrived). The owner — the parent's
    // top-level window, else the main window — is disabled meanwhile.
    // Modal loops nest: each ends only through its own EndDialog.
    virtual INT_PTR DoModal();

    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const wchar_t* templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);

    // Ends the modal loop with this result; a modeless dialog is hidden.
    void EndDialog(int result);
    // EndDialog has been called while the modal loop runs: the loop ends as
    // soon as it gets control back.
    bool IsEnding() const { return m_inModalLoop && m_endRequested; }

    virtual BOOL OnInitDialog(); // UpdateData(FALSE); TRUE for the default focus
    virtual void OnOK();         // IDOK: UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();     // IDCANCEL, also Esc and the close box: EndDialog(IDCANCEL)

    // The dialog keys (Tab, Enter, Esc, arrows) through IsDialogMessage.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CWnd* m_pParentWnd = nullptr;

private:
    BOOL CreateFromTemplate(HWND parent);
    HWND ChooseOwner() const;
    void RunModalLoop();
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    const wchar_t* m_templateName = nullptr;
    const DLGTEMPLATE* m_template = nullptr;
    bool m_inModalLoop = false;
    bool m_endRequested = false;
    INT_PTR m_modalResult = -1;
};
