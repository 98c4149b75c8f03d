#pragma once

#include <windows.h>

// Registers the common-control window classes a wrapper is about to create
// (ICC_* flags). Cheap to repeat; the classes stay registered for the process.
void EnsureCommonControls(DWORD classes);
