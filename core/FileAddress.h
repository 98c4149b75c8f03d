#pragma once

#include "platform/framework/String.h"

// The local path that a "file://" address names, as other players write
// them into lists and hand them on: "file:///C:/My%20Videos/a.avi",
// "file://localhost/C:/...", "file:///C|/...", "file://C:/...",
// "file:/C:/..." and "file://server/share/..." (a UNC path), percent-encoded
// in UTF-8. The
// path comes with backslashes and is not checked: whatever opens it checks
// it as any other path. Every other name, and an address that names no path
// (an encoded NUL), comes back as it is.
CString LocalPathOfFileAddress(const CString& name);
