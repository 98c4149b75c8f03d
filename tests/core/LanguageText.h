#pragma once

#include "core/LanguageTables.h"

#include <string>

// Loads a language text given as UTF-8 bytes.
inline HRESULT LoadLanguageText(CLanguageTables& tables, const std::string& bytes)
{
    return tables.LoadFromBuffer(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}
