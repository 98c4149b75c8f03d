/*
 * Win32 helpers for the playlist tests. ScratchFolder makes a folder under the temporary path for
 * each name and process; Add writes files into it, and destroying the object deletes them along
 * with the folder. MakeDrop builds an HDROP in global memory in the DROPFILES layout the shell
 * uses for dropped files, and IsReleased tells whether the receiver freed that block afterwards.
 */
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

// A folder of empty files in the temporary folder, removed with the object.
class ScratchFolder
{
public:
    explicit ScratchFolder(const wchar_t* name)
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running side by side apart. Remove runs first to
        // clear anything left under the same name.
        m_path = std::wstring(temp) + L"lumetra-" + name + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        Remove();
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(); }

    // The folder with its final backslash.
    const std::wstring& Path() const { return m_path; }
    // CREATE_ALWAYS creates or truncates the file, and bytes are written only when given, so the
    // default makes an empty file. Returns the full path.
    std::wstring Add(const std::wstring& name, const std::string& bytes = {}) const
    {
        const std::wstring path = m_path + name;
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (!bytes.empty())
            ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        return path;
    }

private:
    // Deletes only files directly inside the folder, clearing attributes first so read-only files
    // can go too, then removes the folder, which succeeds only once it is empty.
    void Remove() const
    {
        WIN32_FIND_DATAW data = {};
        const HANDLE find = ::FindFirstFileW((m_path + L"*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                const std::wstring path = m_path + data.cFileName;
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            } while (::FindNextFileW(find, &data));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(m_path.c_str());
    }

    std::wstring m_path;
};

// A drop of files as the shell hands it over; the receiver must release it.
inline HDROP MakeDrop(const std::vector<std::wstring>& paths)
{
    // One wide character per path for its terminator, plus one for the empty name that ends the
    // list. GHND zeroes the block, so no terminator needs writing.
    size_t chars = 1;
    for (const std::wstring& path : paths)
        chars += path.size() + 1;
    const HGLOBAL handle = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(handle));
    // pFiles is the byte offset from the start of the block to the first name, which comes right
    // after the header; fWide marks the names as wide characters.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* out = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& path : paths)
    {
        path.copy(out, path.size());
        out += path.size() + 1;
    }
    ::GlobalUnlock(handle);
    return static_cast<HDROP>(handle);
}

inline bool IsReleased(HDROP drop)
{
    // GlobalFlags returns GMEM_INVALID_HANDLE once the block has been freed.
    return ::GlobalFlags(drop) == GMEM_INVALID_HANDLE;
}
