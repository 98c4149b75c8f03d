#include <gtest/gtest.h>

#include "core/FileAddress.h"

namespace
{

TEST(FileAddress, OtherPlayersSpellingsNameTheLocalPath)
{
    const struct
    {
        const wchar_t* pszName;
        const wchar_t* pszPath;
    } cases[] = {
        {L"file:///Z:/media/clip.avi", L"Z:\\media\\clip.avi"},
        {L"FILE:///z:/media/clip.avi", L"z:\\media\\clip.avi"},
        {L"file://localhost/Z:/media/clip.avi", L"Z:\\media\\clip.avi"},
        {L"file:///Z|/media/clip.avi", L"Z:\\media\\clip.avi"},
        {L"file://Z:/media/clip.avi", L"Z:\\media\\clip.avi"},
        // Without an authority (RFC 8089): the drive, or a folder on the current drive.
        {L"file:/Z:/media/clip.avi", L"Z:\\media\\clip.avi"},
        {L"File:/z|/media/My%20clip.avi", L"z:\\media\\My clip.avi"},
        {L"file:/media/clip.avi", L"\\media\\clip.avi"},
        {L"file://server/share/clip.avi", L"\\\\server\\share\\clip.avi"},
        {L"file:////server/share/clip.avi", L"\\\\server\\share\\clip.avi"},
        // Percent-encoded UTF-8, raw characters as some writers leave them,
        // and a '%' that encodes nothing.
        {L"file:///Z:/My%20Videos/%C3%9Cber%20%E4%B8%89.mkv", L"Z:\\My Videos\\\x00DC"
                                                              L"ber \x4E09.mkv"},
        {L"file:///Z:/My Videos/\x00DC"
         L"ber.mkv",
         L"Z:\\My Videos\\\x00DC"
         L"ber.mkv"},
        {L"file:///Z:/100%25/50%.avi", L"Z:\\100%\\50%.avi"},
        // A device stays a device: whatever opens the path refuses it.
        {L"file://./COM1", L"\\\\.\\COM1"},
        // Not a file address, or one that names no path: as it is.
        {L"Z:\\media\\clip.avi", L"Z:\\media\\clip.avi"},
        {L"file:Z:/media/clip.avi", L"file:Z:/media/clip.avi"},
        {L"http://host/clip.avi", L"http://host/clip.avi"},
        {L"file://", L"file://"},
        {L"file://localhost", L"file://localhost"},
        {L"file:///Z:/a%00.avi", L"file:///Z:/a%00.avi"},
        {L"", L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CString(c.pszName).ToUtf8());
        EXPECT_EQ(CString(c.pszPath), LocalPathOfFileAddress(c.pszName));
    }
}

// Older writers encoded the bytes of the ANSI code page.
TEST(FileAddress, BytesThatAreNoUtf8AreTakenInTheAnsiCodePage)
{
    const CString expected = L"Z:\\" + CString::FromCodePage(CP_ACP, "\xE9t\xE9.avi");
    EXPECT_EQ(expected, LocalPathOfFileAddress(L"file:///Z:/%E9t%E9.avi"));
}

} // namespace
