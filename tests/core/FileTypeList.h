/*
 * Test helpers that read a settings store's file-type list by walking from m_pFileAssocs along
 * m_pNext, head first.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/Settings.h"

// The file-type list of a settings store, from its head.
inline std::vector<std::wstring> Extensions(const CSettings& settings)
{
    std::vector<std::wstring> extensions;
    for (const CFileAssocs* entry = settings.m_pFileAssocs; entry; entry = entry->m_pNext)
        extensions.push_back(entry->m_strExtension.Str());
    return extensions;
}

// Keyed by the exact extension text, so if two entries share a spelling, the one nearer the tail
// wins.
inline std::map<std::wstring, int> Flags(const CSettings& settings)
{
    std::map<std::wstring, int> flags;
    for (const CFileAssocs* entry = settings.m_pFileAssocs; entry; entry = entry->m_pNext)
        flags[entry->m_strExtension.Str()] = entry->m_nFlags;
    return flags;
}
