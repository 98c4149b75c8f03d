#pragma once

#include <windows.h>

#include <shellapi.h>

#include "platform/framework/String.h"

#include <list>

// The names of what was dropped, in the shell's order, with "file://"
// addresses (as some programs drop files) turned into the paths they name,
// as on every other road in. The drop is left to the caller to release.
std::list<CString> GetDroppedNames(HDROP hDrop);
