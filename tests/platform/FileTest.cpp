/*
 * Checks the file wrapper and its line-reading subclass against real files. Covered: how open
 * failures are reported (as a cause code or as a thrown exception), read/write/seek, truncation on
 * create, sharing denial, failing remove and rename, and line-end handling in text and binary
 * modes. Each test gets a fresh scratch path from SetUp, and TearDown deletes it. Bytes reads the
 * whole file back as raw bytes for exact comparison.
 */
#include "platform/framework/StdioFile.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FileTest : public testing::Test
{
protected:
    void SetUp() override { m_path = ScratchFilePath(L"framework-file", L".tmp"); }
    void TearDown() override { DeleteFileW(m_path); }

    // Reads the file without text translation, so a CRLF written in text mode shows up as two
    // bytes.
    std::string Bytes()
    {
        CFile file(m_path, CFile::modeRead | CFile::shareDenyNone);
        std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
        return bytes;
    }

    CString m_path;
};

TEST_F(FileTest, OpenReportsTheCauseAndTheConstructorThrowsIt)
{
    CFileException error;
    CFile file;
    EXPECT_FALSE(file.Open(m_path, CFile::modeRead, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    EXPECT_EQ(m_path, error.m_strFileName);

    try
    {
        // A missing folder reports badPath rather than fileNotFound, and the constructor throws
        // instead of returning a flag.
        CFile missing(L"Z:\\no\\such\\folder\\x.bin", CFile::modeRead);
        FAIL() << "opened a file in a missing folder";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(CFileException::badPath, e.m_cause);
    }
}

TEST_F(FileTest, WritesReadsSeeksAndTruncatesOnCreate)
{
    {
        CFile file(m_path, CFile::modeCreate | CFile::modeReadWrite);
        file.Write("hello world", 11);
        EXPECT_EQ(11u, file.GetLength());
        file.Seek(6, CFile::begin);
        char word[8] = {};
        EXPECT_EQ(5u, file.Read(word, 7));
        EXPECT_STREQ("world", word);
        EXPECT_EQ(0u, file.Read(word, 7)); // end of file is no error
    }
    {
        // modeNoTruncate keeps the 11 bytes already there, so "!" lands at offset 11.
        CFile file(m_path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        file.SeekToEnd();
        file.Write("!", 1);
    }
    EXPECT_EQ("hello world!", Bytes());
    // modeCreate alone truncates the existing file to zero bytes.
    CFile(m_path, CFile::modeCreate | CFile::modeWrite).Close();
    EXPECT_EQ("", Bytes());
}

TEST_F(FileTest, SecondWriterOfADenyWriteFileGetsASharingViolation)
{
    // first stays open for the whole test, so its shareDenyWrite is still in force when second
    // tries to open.
    CFile first(m_path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    CFileException error;
    CFile second;
    EXPECT_FALSE(second.Open(m_path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite, &error));
    EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
}

TEST_F(FileTest, RemoveAndRenameThrowOnFailure)
{
    // The scratch file does not exist yet, so Remove has nothing to delete.
    EXPECT_THROW(CFile::Remove(m_path), CFileException);
    CFile(m_path, CFile::modeCreate | CFile::modeWrite).Close();
    CString renamed = m_path + L".renamed";
    CFile::Rename(m_path, renamed);
    // The source has already been renamed away.
    EXPECT_THROW(CFile::Rename(m_path, renamed), CFileException);
    CFile::Remove(renamed);
}

TEST_F(FileTest, StdioFileWritesAndReadsLinesInTextMode)
{
    CString longLine(L'x', 1500); // longer than one read chunk
    {
        CStdioFile file(m_path, CFile::modeCreate | CFile::modeWrite);
        file.WriteString(L"first\nsecond\n");
        file.WriteString(longLine + L"\nlast");
    }
    // Each LF becomes CRLF on disk; "last" has no line end, so none is added.
    EXPECT_EQ("first\r\nsecond\r\n" + std::string(1500, 'x') + "\r\nlast", Bytes());

    CStdioFile file(m_path, CFile::modeRead);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(L"first", line);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(L"second", line);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(longLine, line);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(L"last", line);
    EXPECT_FALSE(file.ReadString(line));
}

TEST_F(FileTest, StdioFileInBinaryModeKeepsLineEnds)
{
    {
        CStdioFile file(m_path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        // typeBinary leaves LF untranslated.
        file.WriteString(L"a\nb");
    }
    EXPECT_EQ("a\nb", Bytes());
}
} // namespace
