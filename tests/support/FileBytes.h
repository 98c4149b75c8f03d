#pragma once

#include "platform/framework/String.h"

#include <string>

// Whole-file access for tests. Reading shares the file with a writer that
// still holds it; a missing file reads as "<missing>".
std::string ReadFileBytes(const CString& path);
bool WriteFileBytes(const CString& path, const std::string& bytes);

// A path in the temporary folder made of `stem`, this process's id and
// `extension`, so parallel runs do not meet; any file left there is removed.
CString ScratchFilePath(const wchar_t* stem, const wchar_t* extension);
