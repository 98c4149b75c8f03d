// The maintenance steps a command-line switch chooses: each runs before any
// window exists and ends the start-up.
#include "player/LumetraApp.h"

#include "core/Allgemein.h"
#include "core/MachineRegistration.h"
#include "core/SelfReplacement.h"
#include "core/Settings.h"
#include "core/TextTemplate.h"
#include "core/UpdateProtocol.h"
#include "platform/framework/FileException.h"

bool CLumetraApp::RunMaintenanceStep()
{
    const bool bEndsProcess = m_bUninstall || m_bUpdateStep1 || m_bAdminCreateFileAssoc || m_bAdminDeleteFileAssoc;
    // A step that ends the process stands in for another instance of the
    // program, which owns the settings: what this one loaded at its start is
    // stale by its end (the first update step outlives the old program's
    // own save), so nothing is written back at exit.
    if (bEndsProcess)
        m_pSettings->m_bPersistent = 0;
    if (m_bUninstall)
    {
        UninstallProgram();
        return true;
    }
    if (m_bUpdateStep1)
    {
        UpdateStep1();
        return true;
    }
    if (m_bUpdateStep2)
        UpdateStep2();
    if (m_bAdminCreateFileAssoc)
        AdminCreateFileAssociations();
    else if (m_bAdminDeleteFileAssoc)
        AdminDeleteFileAssociations();
    return bEndsProcess;
}

bool CLumetraApp::IsElevatedStep() const
{
    return !m_bUninstall && (m_bAdminCreateFileAssoc || m_bAdminDeleteFileAssoc);
}

void CLumetraApp::AdminCreateFileAssociations()
{
    MachineRegistration::Register(m_pSettings->m_pFileAssocs);
}

void CLumetraApp::AdminDeleteFileAssociations()
{
    MachineRegistration::Unregister(m_pSettings->m_pFileAssocs);
}

CLumetraApp::UninstallOutcome CLumetraApp::RemoveRegistration()
{
    UninstallOutcome outcome = UninstallOutcome::Complete;
    if (CAllgemein::HasAssociationRegistration() && MachineRegistration::IsRegistered())
    {
        CAllgemein::RunElevatedAndWait(L"/adminDeleteFileAssoc");
        // A declined elevation prompt, or an elevated step that could not do
        // its work, leaves the machine-wide registration behind.
        if (MachineRegistration::IsRegistered())
            outcome = UninstallOutcome::MachineEntriesKept;
    }
    else
    {
        MachineRegistration::UnassociateAll(m_pSettings->m_pFileAssocs);
    }
    MachineRegistration::RemoveUserKeys();
    // Writing the settings back at exit would create the product key again.
    m_pSettings->m_bPersistent = 0;
    return outcome;
}

void CLumetraApp::UninstallProgram()
{
    const UninstallOutcome outcome = RemoveRegistration();
    const bool bComplete = outcome == UninstallOutcome::Complete;
    const CString text = m_LanguageTables.Code(bComplete ? L"UNINSTALL_MSGBOX_SUCCESS" : L"UNINSTALL_MSGBOX_PARTIAL");
    ::MessageBoxW(nullptr, text, m_LanguageTables.Code(L"UNINSTALL_MSGBOX_CAPTION"),
                  MB_OK | (bComplete ? MB_ICONINFORMATION : MB_ICONWARNING));
}

void CLumetraApp::UpdateStep1()
{
    const ReplaceResult result =
        ReplaceAndRestart(CAllgemein::GetModulePath(), ReadUpdatePublicKeySetting(), kUpdateWaitMs);
    CString text;
    switch (result.outcome)
    {
    case ReplaceOutcome::Started:
        return;
    case ReplaceOutcome::Timeout:
        text = m_LanguageTables.Code(L"UPDATE_MSGBOX_TIMEOUT");
        break;
    case ReplaceOutcome::NotVerified:
        text = m_LanguageTables.Code(L"UPDATE_MSGBOX_VERIFYERROR");
        break;
    case ReplaceOutcome::NotACopy:
    case ReplaceOutcome::FileError:
    case ReplaceOutcome::StartFailed:
    {
        const DWORD error = result.outcome == ReplaceOutcome::NotACopy ? ERROR_FILE_NOT_FOUND
                            : result.dwError                           ? result.dwError
                                                                       : ERROR_ACCESS_DENIED;
        text = FillTextTemplate(
            m_LanguageTables.Code(L"UPDATE_MSGBOX_FILEERROR"),
            {CAllgemein::GetFileExceptionText(CFileException::OsErrorToCause(static_cast<LONG>(error)))});
        break;
    }
    }
    ::MessageBoxW(nullptr, text, m_LanguageTables.Code(L"UPDATE_MSGBOX_CAPTION"), MB_OK | MB_ICONERROR);
}

void CLumetraApp::UpdateStep2()
{
    if (RemoveUpdateCopies(CAllgemein::GetModulePath(), kCopyRemovalWaitMs))
    {
        ::MessageBoxW(nullptr, m_LanguageTables.Code(L"UPDATE_MSGBOX_SUCCESS"),
                      m_LanguageTables.Code(L"UPDATE_MSGBOX_CAPTION"), MB_OK | MB_ICONINFORMATION);
    }
    else
    {
        ::MessageBoxW(nullptr, m_LanguageTables.Code(L"UPDATE_MSGBOX_DELTMPERR"),
                      m_LanguageTables.Code(L"UPDATE_MSGBOX_CAPTION"), MB_OK | MB_ICONERROR);
    }
}
