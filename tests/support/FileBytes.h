#pragma once

#include "platform/framework/String.h"

#include <string>

// Whole-file access for tests. Reading shares the file with a writer that
// still holds it; a missing file reads as "<missing>".
std::string ReadFileBytes(const CString& path);
bool WriteFileBytes(const CString& path, const std::string& bytes);
