#pragma once

#include "platform/framework/String.h"

class CFileAssocs;

// The program's registration as a media application for every user of the
// machine (below HKEY_LOCAL_MACHINE), and the removal of everything the
// program wrote to the registry. The machine-wide steps need administrator
// rights; they run in an elevated copy of the program.
namespace MachineRegistration
{

// "SOFTWARE\Classes\" + application name.
CString ProgIdPath();
// "SOFTWARE\Daverin-Software\" + product key name + "\Capabilities".
CString CapabilitiesPath();

// Writes the ProgID, the capabilities with one file association per entry of
// the list (rebuilt from scratch, so removed extensions disappear) and the
// registered-application value, then associates or restores each extension
// by its associated bit.
void Register(const CFileAssocs* pHead);

// Restores the associated extensions and removes the machine-wide ProgID,
// registered-application value and product key; the maker's key goes only
// when no other product is left below it.
void Unregister(const CFileAssocs* pHead);

// True while the machine-wide ProgID exists.
bool IsRegistered();

// Removes the current user's ProgID, product key (settings, file types,
// backup, last positions, recent files), the maker's key when it is left
// empty, and the uninstall entry.
void RemoveUserKeys();

// Restores every associated extension for the current user and tells the
// shell.
void UnassociateAll(const CFileAssocs* pHead);

} // namespace MachineRegistration
