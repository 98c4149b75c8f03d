#pragma once

#include <windows.h>

#include <memory>

class CDialog;
class CLanguageTables;
class CSettings;
class CWnd;

// The settings dialog and the start-up language chooser live in the settings
// layer, which builds on the player; the program hands them to the
// application object, which passes them on to the main window. Unset, the
// settings command does nothing and a start without a language ends.
struct CSettingsUi
{
    // A new settings dialog on the application settings, for the caller to
    // run modally; it ends with IDOK after OK, when the pages' changes and
    // their changed flags are in the settings. Null without settings.
    std::unique_ptr<CDialog> (*pfnCreateSettingsDialog)(CLanguageTables* pLanguage, CSettings* pSettings,
                                                        CWnd* pParent) = nullptr;
    // The modal language chooser; IDOK once a language is stored in the
    // settings and loaded into the tables.
    INT_PTR (*pfnRunLanguageChooser)(CLanguageTables* pLanguage, CSettings* pSettings) = nullptr;
    // The online update; IDOK once the new program's first step is started
    // and the player has to end.
    INT_PTR (*pfnRunUpdateDialog)(CLanguageTables* pLanguage, CWnd* pParent) = nullptr;
};
