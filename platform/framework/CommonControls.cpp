/*
 * Fills INITCOMMONCONTROLSEX with the requested ICC_ flags and registers those classes.
 */
#include "platform/framework/CommonControls.h"

#include <commctrl.h>

void EnsureCommonControls(DWORD classes)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), classes};
    InitCommonControlsEx(&controls);
}
