// The program's one application object, built by static initialisation
// before the entry point runs. It lives in the executable, not in the player
// library, so that test programs linking the library do not start the player.
// The program hands it the settings layer's dialogs.
#include "player/LumetraApp.h"
#include "settings/SettingsDialog.h"

CLumetraApp theApp(GetSettingsDialogs());
