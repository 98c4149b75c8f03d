#pragma once

#include "platform/framework/String.h"

// Whether a name is a web address, by FFmpeg's own reading of it: anything
// its file protocol does not open. "udp:239.0.0.1:1234" and "rtsp:host/x"
// are web addresses as much as "http://host/x"; plain paths, UNC paths and
// "file:" names are not. The engine bounds its open by this, and every
// caller that treats web addresses apart (the list walk, lists fetched over
// HTTP, folder checks, hand-over) asks it too, so that they all agree.
bool IsWebAddress(const CString& name);
bool IsWebAddress(const char* utf8Name);
