/*
 * Writes two short files through CStdioFileEx and compares their raw bytes. With modeWriteUtf16
 * the output starts with a single FF FE mark, and each character takes two little-endian bytes.
 * The \n is written as one 0A 00 unit, not expanded to CR LF.
 */
#include "core/StdioFileEx.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(StdioFileEx, WritesUtf16LeWithOneMarkAndLineEndsAsGiven)
{
    const CString path = ScratchFilePath(L"coreB-stdiofileex", L".lmp");

    {
        CStdioFileEx file;
        ASSERT_TRUE(
            file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText | CStdioFileEx::modeWriteUtf16));
        file.WriteString(L"x");
        file.WriteString(L"\n\xE9");
        file.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), std::string("\xFF\xFEx\0\n\0\xE9\0", 8));

    // Without the flag no mark is written.
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        file.WriteString(L"y");
    }
    // Without the flag each character is still two bytes. The file is never closed explicitly, so
    // this comparison relies on leaving the scope to flush and close it.
    EXPECT_EQ(ReadFileBytes(path), std::string("y\0", 2));
    DeleteFileW(path);
}

} // namespace
