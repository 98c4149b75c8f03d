// The maintenance steps a command-line switch chooses: each runs before any
// window exists and ends the start-up.
#include "player/LumetraApp.h"

#include "core/Allgemein.h"
#include "core/MachineRegistration.h"
#include "core/Settings.h"

bool CLumetraApp::RunMaintenanceStep()
{
    if (m_bUninstall)
    {
        UninstallProgram();
        return true;
    }
    if (m_bAdminCreateFileAssoc)
    {
        AdminCreateFileAssociations();
        return true;
    }
    if (m_bAdminDeleteFileAssoc)
    {
        AdminDeleteFileAssociations();
        return true;
    }
    return false;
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
