#pragma once

// Plain registry reads and writes for arranging and checking tests. Paths
// are below the given root; a write creates the key.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace testreg
{

void WriteRaw(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size);
void WriteDWord(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value);
void WriteString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value);
void CreateKey(HKEY root, const std::wstring& path);

bool KeyExists(HKEY root, const std::wstring& path);
bool ValueExists(HKEY root, const std::wstring& path, const wchar_t* name);
std::optional<DWORD> ReadDWord(HKEY root, const std::wstring& path, const wchar_t* name);
// Only a REG_SZ; the text up to its first NUL.
std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, const wchar_t* name);
// In enumeration order.
std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& path);

} // namespace testreg
