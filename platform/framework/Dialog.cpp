/*
 * Runs a dialog template as a CWnd. Creation goes through a creation hook that attaches the
 * window, and DialogProc passes on only WM_INITDIALOG. DoModal disables the owner, then pumps
 * messages until EndDialog sets m_endRequested or the window is gone. After that it gives
 * activation back to the owner and destroys the window; modeless Create shares the same creation
 * path.
 */
#include "platform/framework/Dialog.h"

#include "platform/framework/MessageLoop.h"
#include "platform/framework/WinApp.h"

namespace
{
// Climbs parents while the window has WS_CHILD, returning the first ancestor without it, or null;
// a button inside a frame yields the frame.
HWND TopLevelOf(HWND hWnd)
{
    while (hWnd && (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = GetParent(hWnd);
    return hWnd;
}
} // namespace

BEGIN_MESSAGE_TABLE(CDialog, CWnd)
    MSG_COMMAND(IDOK, &CDialog::OnOK)
    MSG_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_TABLE()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pParentWnd(parent),
      m_templateName(MAKEINTRESOURCEW(templateId))
{
}

CDialog::CDialog(const wchar_t* templateName, CWnd* parent)
    : m_pParentWnd(parent),
      m_templateName(templateName)
{
}

BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    m_template = dialogTemplate;
    m_templateName = nullptr;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

HWND CDialog::ChooseOwner() const
{
    if (m_pParentWnd)
        return TopLevelOf(m_pParentWnd->m_hWnd);
    CWnd* mainWnd = GetAppMainWindow();
    // The main window is skipped when it is this dialog or when it has already been destroyed.
    if (mainWnd && mainWnd != this && IsWindow(mainWnd->m_hWnd))
        return TopLevelOf(mainWnd->m_hWnd);
    return nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    HWND owner = ChooseOwner();
    // Only an owner that was enabled is disabled here and re-enabled later, so a nested modal
    // dialog leaves an owner that an outer one disabled as it found it.
    bool disabledOwner = owner && ::IsWindowEnabled(owner);
    if (disabledOwner)
        ::EnableWindow(owner, FALSE);

    m_modalResult = -1;
    m_endRequested = false;
    m_inModalLoop = true;
    if (CreateFromTemplate(owner))
    {
        // A dialog whose OnInitDialog already called EndDialog is never shown; a template without
        // WS_VISIBLE is shown here.
        if (!m_endRequested && !(GetStyle() & WS_VISIBLE))
            ShowWindow(SW_SHOWNORMAL);
        RunModalLoop();
    }
    m_inModalLoop = false;

    // Give activation back to the owner before this window goes, so another
    // application does not come to the front.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (disabledOwner)
        ::EnableWindow(owner, TRUE);
    // Activation is handed back only if this dialog still holds it.
    if (owner && GetActiveWindow() == m_hWnd)
        SetActiveWindow(owner);
    DestroyWindow();
    return m_modalResult;
}

void CDialog::RunModalLoop()
{
    // The window may also go away without EndDialog (DestroyWindow); that
    // ends the loop too rather than leaving it waiting.
    while (!m_endRequested && m_hWnd)
    {
        // A false return from PumpMessage ends the loop with the result -1.
        if (!PumpMessage())
        {
            m_modalResult = -1;
            break;
        }
    }
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEW(templateId), parent);
}

BOOL CDialog::Create(const wchar_t* templateName, CWnd* parent)
{
    m_templateName = templateName;
    m_template = nullptr;
    m_pParentWnd = parent;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    m_template = dialogTemplate;
    m_templateName = nullptr;
    m_pParentWnd = parent;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateFromTemplate(HWND parent)
{
    if (m_hWnd || (!m_template && !m_templateName))
        return FALSE;
    // The creation hook subclasses the dialog window before its first
    // message; the dialog procedure only forwards WM_INITDIALOG.
    CreationHook hook(this);
    HWND hWnd = m_template ? CreateDialogIndirectParamW(GetResourceInstance(), m_template, parent, DialogProc,
                                                        reinterpret_cast<LPARAM>(this))
                           : CreateDialogParamW(GetResourceInstance(), m_templateName, parent, DialogProc,
                                                reinterpret_cast<LPARAM>(this));
    // Creation counts only if the hook attached the returned window to this object.
    return hWnd != nullptr && m_hWnd == hWnd;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    // The lParam is checked against the attached window, so a WM_INITDIALOG for another window is
    // ignored.
    if (!dialog || dialog->m_hWnd != hWnd)
        return FALSE;
    return dialog->OnInitDialog();
}

void CDialog::EndDialog(int result)
{
    if (m_inModalLoop)
    {
        m_modalResult = result;
        m_endRequested = true;
        if (m_hWnd)
            PostMessage(WM_NULL); // wake the loop if it is waiting
    }
    else if (m_hWnd)
    {
        // Outside a modal loop the dialog is only hidden, not destroyed, and the result is
        // dropped.
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange keeps the dialog open, with the focus on the bad control.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages go to IsDialogMessage; all other messages go on to normal dispatch.
    if (!m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    return IsDialogMessageW(m_hWnd, msg);
}
