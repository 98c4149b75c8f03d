#pragma once

#include <windows.h>

// The DVD graph builder of this program, served in-process for the system's
// DVD graph builder class id: its graph holds our navigator, the system's
// video renderer and, where a sound device exists, its DirectSound renderer.
// Registration lasts until revoked; 0 means it could not be registered.
DWORD RegisterDvdGraphBuilder();
void RevokeDvdGraphBuilder(DWORD cookie);
