/*
 * Tests four pieces: ReadCapturedImage checking a packed bitmap buffer, MakeScreenshotFileName
 * building a screenshot path, WriteScreenshot choosing a file format, and CImage::WriteWholeFile
 * writing a file whole or not at all. PackedBitmap builds the buffers for the first test and can
 * cut bytes off the end to make broken ones. An image accepted by ReadCapturedImage is then handed
 * to WriteScreenshot together with a target size. The file written is checked by its leading
 * bytes. Each write test deletes the scratch files and folders it creates.
 */
#include "engines/Screenshot.h"
#include "platform/imaging/Image.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A packed bitmap as a renderer hands it out: header, masks when asked for,
// rows padded to four bytes. nTrim bytes are cut off the end.
std::vector<BYTE> PackedBitmap(LONG nWidth, LONG nHeight, WORD nBits, DWORD nCompression = BI_RGB, size_t nTrim = 0)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = nBits;
    header.biCompression = nCompression;
    const size_t nMasks = nCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0;
    // The row length in bits is rounded up to a multiple of 32. For example, width 3 at 24 bits is
    // 72 bits, and (72 + 31) / 32 = 3 words, so 12 bytes per row. A negative width counts as zero.
    const size_t nStride = ((static_cast<size_t>(nWidth > 0 ? nWidth : 0) * nBits + 31) / 32) * 4;
    // A negative height marks top-down rows, so the row count is its absolute value.
    const size_t nRows = static_cast<size_t>(nHeight < 0 ? -nHeight : nHeight);
    // The pixel bytes are filled with 0x80, so the picture is a flat mid grey rather than all
    // zero.
    std::vector<BYTE> data(sizeof(header) + nMasks + nStride * nRows, 0x80);
    std::memcpy(data.data(), &header, sizeof(header));
    if (nMasks)
    {
        const DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        std::memcpy(data.data() + sizeof(header), masks, sizeof(masks));
    }
    // Trimming bytes from the end makes a short buffer. For 5 x 4 at 32 bits with masks, the full
    // buffer is 40 + 12 + 80 bytes. Cutting 12 leaves exactly the header plus the pixels, with no
    // room for the masks.
    data.resize(data.size() - nTrim);
    return data;
}

// Converting to unsigned char makes bytes such as 0xFF compare as 255 rather than as negative
// chars.
unsigned char Byte(const std::string& bytes, size_t nIndex)
{
    return static_cast<unsigned char>(bytes[nIndex]);
}

} // namespace

TEST(CapturedImage, HeaderIsCheckedAgainstTheBuffer)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<BYTE> data;
        bool bValid;
    };
    std::vector<BYTE> oversizedHeader = PackedBitmap(4, 2, 24);
    // biSize is set far beyond the buffer's end, so the header claims more bytes than exist.
    reinterpret_cast<BITMAPINFOHEADER*>(oversizedHeader.data())->biSize = 100000;
    std::vector<BYTE> palette = PackedBitmap(4, 2, 24);
    // biClrUsed announces 256 colour table entries that the buffer does not hold.
    reinterpret_cast<BITMAPINFOHEADER*>(palette.data())->biClrUsed = 256;
    // The "absurd size" buffer is complete, with 300000 bytes of row data. It must therefore be
    // refused for its dimensions, not for missing bytes.
    const Case cases[] = {
        {"24 bits, odd width, padded rows", PackedBitmap(3, 2, 24), true},
        {"top-down rows", PackedBitmap(3, -2, 24), true},
        {"32 bits with colour masks", PackedBitmap(5, 4, 32, BI_BITFIELDS), true},
        {"16 bits", PackedBitmap(3, 3, 16), true},
        {"last row's padding missing", PackedBitmap(3, 2, 24, BI_RGB, 1), false},
        {"colour masks missing", PackedBitmap(5, 4, 32, BI_BITFIELDS, 12), false},
        {"header larger than the buffer", oversizedHeader, false},
        {"header cut short", std::vector<BYTE>(20, 0), false},
        {"no width", PackedBitmap(0, 2, 24), false},
        {"no height", PackedBitmap(2, 0, 24), false},
        {"absurd size", PackedBitmap(100000, 1, 24), false},
        {"palette picture", PackedBitmap(4, 2, 8), false},
        {"palette entries", palette, false},
        {"compressed", PackedBitmap(4, 2, 24, BI_RLE8), false},
    };
    for (const Case& c : cases)
    {
        CapturedImage image;
        EXPECT_EQ(ReadCapturedImage(c.data.data(), c.data.size(), image), c.bValid) << c.pszWhat;
        if (c.bValid)
        {
            // For an accepted buffer, the pixel bits must end exactly at the buffer's end. That
            // is, pBits lies past the header and any masks, and nBitsSize covers all the rows.
            EXPECT_EQ(image.pBits + image.nBitsSize, c.data.data() + c.data.size()) << c.pszWhat;
            // Top-down input such as height -2 must still report a positive height.
            EXPECT_GT(image.nHeight, 0) << c.pszWhat;
        }
    }
    CapturedImage image;
    // A null buffer is refused even when a nonzero size is given.
    EXPECT_FALSE(ReadCapturedImage(nullptr, 100, image));
}

TEST(ScreenshotFileName, TheLabelCannotLeaveTheFolderOrBreakTheName)
{
    struct Case
    {
        const wchar_t* pszPrefix;
        const wchar_t* pszExtension;
        const wchar_t* pszExpected;
    };
    // The expected results show the rules. Separators and the reserved characters become
    // underscores, and each ".." step is cut to a single dot. A trailing dot and space are dropped
    // ("DISC. " gives "DISC"), and the separator and dots inside the extension are removed.
    const Case cases[] = {
        {L"C:\\Shots\\MOVIE", L"jpg", L"C:\\Shots\\MOVIE_42.jpg"},
        {L"C:\\Shots\\MOVIE", L"BMP", L"C:\\Shots\\MOVIE_42.BMP"},
        {L"C:\\Shots\\..\\..\\Windows\\evil", L"jpg", L"C:\\Shots\\._._Windows_evil_42.jpg"},
        {L"C:\\Shots\\A/B:C*D?\"E<F>G|H", L"jpg", L"C:\\Shots\\A_B_C_D__E_F_G_H_42.jpg"},
        {L"C:\\Shots\\DISC. ", L"jpg", L"C:\\Shots\\DISC_42.jpg"},
        {L"C:\\Shots\\MOVIE", L"j\\..pg", L"C:\\Shots\\MOVIE_42.jpg"},
        // Not under the screenshot folder: the name starts after the last
        // separator and the folder loses its ".." steps.
        {L"D:\\x\\..\\y\\NAME", L"jpg", L"D:\\x\\y\\NAME_42.jpg"},
    };
    // The number is appended after an underscore, and then the extension, so "MOVIE" becomes
    // "MOVIE_42.jpg".
    for (const Case& c : cases)
        EXPECT_EQ(MakeScreenshotFileName(c.pszPrefix, L"C:\\Shots\\", 42, c.pszExtension), c.pszExpected)
            << CString(c.pszPrefix).GetString();
}

TEST(ScreenshotWrite, FormatBySizeAndExtension)
{
    // A 6 x 4 source that is written at 12 x 8, so the writer must resample it.
    const std::vector<BYTE> data = PackedBitmap(6, 4, 32, BI_BITFIELDS);
    CapturedImage image;
    ASSERT_TRUE(ReadCapturedImage(data.data(), data.size(), image));

    const CString strBmp = ScratchFilePath(L"lumetra-shot", L".bmp");
    const CString strJpeg = ScratchFilePath(L"lumetra-shot-jpeg", L".BMP");
    ASSERT_TRUE(WriteScreenshot(image, 12, 8, strBmp, L"bmp"));
    ASSERT_TRUE(WriteScreenshot(image, 12, 8, strJpeg, L"BMP")); // only "bmp" exactly is BMP
    const std::string bmp = ReadFileBytes(strBmp);
    const std::string jpeg = ReadFileBytes(strJpeg);
    ASSERT_GE(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Byte 18 is the low byte of biWidth: a 14 byte file header, then biSize (4 bytes) comes
    // before it. A value of 12 means the target width was used.
    EXPECT_EQ(Byte(bmp, 18), 12) << "resampled to the source width";
    ASSERT_GE(jpeg.size(), 2u);
    // 0xFF 0xD8 is the JPEG start of image marker, so the upper case "BMP" file holds a JPEG.
    EXPECT_EQ(Byte(jpeg, 0), 0xFF);
    EXPECT_EQ(Byte(jpeg, 1), 0xD8);
    DeleteFileW(strBmp);
    DeleteFileW(strJpeg);
}

TEST(ScreenshotWrite, FailedWriteLeavesNoFile)
{
    const std::vector<BYTE> data = PackedBitmap(6, 4, 24);
    CapturedImage image;
    ASSERT_TRUE(ReadCapturedImage(data.data(), data.size(), image));
    // The folder does not exist, so the file cannot be created at all.
    const CString strPath = ScratchFilePath(L"lumetra-no-such-folder", L"") + L"\\shot_1.jpg";
    EXPECT_FALSE(WriteScreenshot(image, 6, 4, strPath, L"jpg"));
    EXPECT_EQ(GetFileAttributesW(strPath), INVALID_FILE_ATTRIBUTES);
    // A default CapturedImage has no bits, and writing it must fail.
    EXPECT_FALSE(WriteScreenshot(CapturedImage(), 6, 4, ScratchFilePath(L"lumetra-empty", L".jpg"), L"jpg"));

    // A write that fails once the file is open: the data runs into a page
    // that cannot be read. An earlier screenshot of that name stays as it
    // was, and nothing else is left in the folder.
    const CString strFolder = ScratchFilePath(L"lumetra-shots", L"");
    ASSERT_TRUE(CreateDirectoryW(strFolder, nullptr));
    const CString strShot = strFolder + L"\\MOVIE_1.jpg";
    ASSERT_TRUE(WriteFileBytes(strShot, "earlier"));
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const size_t nPage = system.dwPageSize;
    // Two committed pages. Only the first stays readable, so a 2 * nPage write runs into the
    // second page partway through.
    auto* pPages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * nPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(pPages, nullptr);
    DWORD dwOld = 0;
    ASSERT_TRUE(VirtualProtect(pPages + nPage, nPage, PAGE_NOACCESS, &dwOld));
    EXPECT_FALSE(CImage::WriteWholeFile(strShot, pPages, 2 * nPage));
    EXPECT_EQ(ReadFileBytes(strShot), "earlier");
    int nFiles = 0;
    WIN32_FIND_DATAW found{};
    // The loop counts only entries that are not directories, so "." and ".." are skipped. One file
    // means no scratch file was left beside the screenshot.
    const HANDLE hFind = FindFirstFileW(strFolder + L"\\*", &found);
    for (BOOL bMore = hFind != INVALID_HANDLE_VALUE; bMore; bMore = FindNextFileW(hFind, &found))
        nFiles += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);
    EXPECT_EQ(nFiles, 1);

    // A whole write replaces the earlier file.
    EXPECT_TRUE(CImage::WriteWholeFile(strShot, pPages, nPage));
    EXPECT_EQ(ReadFileBytes(strShot).size(), nPage);
    VirtualFree(pPages, 0, MEM_RELEASE);
    DeleteFileW(strShot);
    RemoveDirectoryW(strFolder);
}
