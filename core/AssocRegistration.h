#pragma once

#include <windows.h>

// The shell's default-programs interface, as far as the player uses it, for
// file extensions at the effective level. The shell's object and test doubles
// implement it.
class CAssocRegistration
{
public:
    virtual ~CAssocRegistration() = default;
    virtual HRESULT QueryAppIsDefault(const wchar_t* dottedExtension, const wchar_t* appName, BOOL* pIsDefault) = 0;
    virtual HRESULT SetAppAsDefault(const wchar_t* appName, const wchar_t* dottedExtension) = 0;
};

// Present from Vista on, and the player's only test for it. Created and
// deleted by CAllgemein::CreateAssociationRegistration and
// CAllgemein::ReleaseAssociationRegistration; a test may point it at a double
// of its own, and must set it back to null.
extern CAssocRegistration* g_pAssocRegistration;
