#pragma once

#include "platform/framework/String.h"

#include <windows.h>

#include <vector>

// The system calls the CD/DVD drive items are built from; tests put their own
// drives in its place.
class CDriveSystem
{
public:
    virtual ~CDriveSystem() = default;
    // Root paths such as "D:\", in the system's order.
    virtual std::vector<CString> GetDriveRoots();
    virtual UINT GetDriveType(const CString& root);
    // False when the drive has no readable volume (no disc).
    virtual bool GetVolumeLabel(const CString& root, CString& label);
};

struct DiscDriveItem
{
    CString text;  // "<label> (D:)", or "<no disc text> (D:)"
    bool bEnabled; // false without a disc
};

// One item per CD-ROM drive, in the system's order.
std::vector<DiscDriveItem> ListDiscDriveItems(CDriveSystem& system, const CString& noDiscText);
