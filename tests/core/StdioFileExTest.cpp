#include "core/Allgemein.h"
#include "core/StdioFileEx.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string ReadBytes(const CString& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

TEST(StdioFileEx, WritesUtf16LeWithOneMarkAndLineEndsAsGiven)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const CString path = CString(folder) + L"coreB-stdiofileex.lmp";

    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText |
                                        CStdioFileEx::modeWriteUtf16));
        file.WriteString(L"x");
        file.WriteString(L"\n\xE9");
        file.Close();
    }
    EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFEx\0\n\0\xE9\0", 8));

    // Without the flag no mark is written.
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        file.WriteString(L"y");
    }
    EXPECT_EQ(ReadBytes(path), std::string("y\0", 2));
    DeleteFileW(path);
}

} // namespace
