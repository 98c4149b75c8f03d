/*
 * Checks CLanguageTables, which parses language text of [section] and key=value lines into linked
 * sections and entries, and answers lookups through GetString and Code. Text comes from raw
 * buffers, from built-in resources by number, and from files named relative to the program folder.
 * A successful load replaces what was there before; a failed one leaves the current language in
 * place. The tests also map resource define names to numbers and back. CScratchFile and
 * ProgramFolder put files next to the running module for the file tests.
 */
#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "resources/resource.h"
#include "tests/core/LanguageText.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A file written for one test and removed afterwards.
class CScratchFile
{
public:
    // Writes the bytes at once and reports a failed write as a non-fatal test failure. The
    // destructor deletes the file whether or not the write worked.
    CScratchFile(const CString& path, const std::string& bytes)
        : m_strPath(path)
    {
        EXPECT_TRUE(WriteFileBytes(path, bytes));
    }
    ~CScratchFile() { DeleteFileW(m_strPath); }

private:
    CString m_strPath;
};

// The folder comes back with a trailing separator, because the tests append file names to it
// directly.
CString ProgramFolder()
{
    return CAllgemein::GetFolder(CAllgemein::GetModulePath());
}

int SectionCount(const CLanguageTables& tables)
{
    int count = 0;
    for (const CLanguageSection* s = tables.GetSections(); s; s = s->m_pNext)
        ++count;
    return count;
}

TEST(LanguageTables, NothingLoadedGivesEmptyTexts)
{
    CLanguageTables tables;
    // An empty table reports TypeNone and answers every lookup with an empty string instead of
    // failing.
    EXPECT_EQ(tables.m_nLanguageType, CLanguageTables::TypeNone);
    EXPECT_EQ(tables.Code(L"SECONDS"), L"");
    EXPECT_EQ(tables.GetString(L"File", L"Language"), L"");
}

TEST(LanguageTables, ParsesOddLinesAsWritten)
{
    CLanguageTables tables;
    ASSERT_EQ(LoadLanguageText(tables, "key=before any section\n"
                                       "# [Comment]\n"
                                       "[MainMenu\n"
                                       "=first character is the equals sign\n"
                                       "a==b\n"
                                       "line without equals sign\n"
                                       "   [Spaced]   \n"
                                       "  x = y  \n"
                                       "DESCRIPTION= Description\n"
                                       "path=C:\\temp\n"
                                       "multi=one\\ntwo\n"
                                       "[]\n"
                                       "k=v\n"
                                       "[Last]x\n"),
              S_OK);

    // A section is named by the text between a trimmed line's first and last characters, so
    // "[MainMenu" gives "MainMen", "[Last]x" gives "Last]" and "[]" gives an empty name. The '#'
    // line and the line before any section create no section.
    EXPECT_EQ(SectionCount(tables), 4);
    // Key and value split at the first equals sign, so a==b stores "=b". A line that starts with
    // the sign, or lacks one, is no entry.
    EXPECT_EQ(tables.GetString(L"MainMen", L"a"), L"=b");
    // New sections are pushed at the head, so the first section read sits fourth from it.
    const CLanguageSection* mainMenu = tables.GetSections()->m_pNext->m_pNext->m_pNext;
    ASSERT_EQ(mainMenu->m_strName, L"MainMen");
    ASSERT_NE(mainMenu->m_pEntries, nullptr);
    EXPECT_EQ(mainMenu->m_pEntries->m_pNext, nullptr) << "only a==b is an entry";
    // Only the ends of the whole line are trimmed; spaces around the sign stay in the key and the
    // value.
    EXPECT_EQ(tables.GetString(L"Spaced", L"x "), L" y");
    EXPECT_EQ(tables.GetString(L"Spaced", L"DESCRIPTION"), L" Description");
    // A backslash followed by t or n in a value becomes a tab or a newline, which is why the path
    // comes back with a tab after the colon.
    EXPECT_EQ(tables.GetString(L"Spaced", L"path"), L"C:\temp");
    EXPECT_EQ(tables.GetString(L"Spaced", L"multi"), L"one\ntwo");
    EXPECT_EQ(tables.GetString(L"", L"k"), L"v");
    EXPECT_EQ(tables.GetSections()->m_strName, L"Last]");
}

TEST(LanguageTables, EndsLinesAtAnyRunOfCrAndLf)
{
    CLanguageTables tables;
    // Any run of CR and LF characters, in either order, ends a line, and blank lines vanish. The
    // last line needs no terminator.
    ASSERT_EQ(LoadLanguageText(tables, "\r\n[S]\r\na=1\rb=2\n\n\r\nc=3\n\rd=4"), S_OK);
    EXPECT_EQ(tables.GetString(L"S", L"a"), L"1");
    EXPECT_EQ(tables.GetString(L"S", L"b"), L"2");
    EXPECT_EQ(tables.GetString(L"S", L"c"), L"3");
    EXPECT_EQ(tables.GetString(L"S", L"d"), L"4");
}

TEST(LanguageTables, LaterLinesAndLaterSectionsWin)
{
    CLanguageTables tables;
    ASSERT_EQ(LoadLanguageText(tables, "[Code]\n"
                                       "SECONDS=first\n"
                                       "SECONDS=second\n"
                                       "ONLYEARLY=early\n"
                                       "[code]\n"
                                       "seconds=later section\n"),
              S_OK);
    // Section names match without regard to case, and the later [code] section answers for
    // seconds.
    EXPECT_EQ(tables.GetString(L"code", L"seconds"), L"later section");
    // Code still finds a key that only the earlier section holds, so a lookup goes on past a
    // section that lacks the key.
    EXPECT_EQ(tables.Code(L"ONLYEARLY"), L"early");
    EXPECT_EQ(tables.Code(L"MISSING"), L"");

    // A second load drops the first text entirely, and Code matches key names without regard to
    // case.
    ASSERT_EQ(LoadLanguageText(tables, "[Code]\nSECONDS=first\nSECONDS=second\n"), S_OK);
    EXPECT_EQ(tables.Code(L"Seconds"), L"second");
}

TEST(LanguageTables, ReadsEveryEncodingTheDecoderKnows)
{
    CLanguageTables tables;
    // The explicit length of 16 keeps the embedded zero bytes, where a plain C-string would end.
    // Each byte-order mark selects its decoder, and all three texts must yield U+00E9.
    const std::string utf16le("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0", 16);
    ASSERT_EQ(LoadLanguageText(tables, utf16le), S_OK);
    EXPECT_EQ(tables.GetString(L"S", L"k"), L"\xE9");
    const std::string utf16be("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xE9", 16);
    ASSERT_EQ(LoadLanguageText(tables, utf16be), S_OK);
    EXPECT_EQ(tables.GetString(L"S", L"k"), L"\xE9");
    ASSERT_EQ(LoadLanguageText(tables, "\xEF\xBB\xBF[S]\nk=\xC3\xA9"), S_OK);
    EXPECT_EQ(tables.GetString(L"S", L"k"), L"\xE9");
}

TEST(LanguageTables, BuiltInLanguagesCarryEveryCodeKey)
{
    static const wchar_t* const codeKeys[] = {L"CONNECT_LM",
                                              L"CONNECT_ESTABLISHED",
                                              L"GET_CURRENT_VERSION",
                                              L"STATUS_DOWNLOAD",
                                              L"VERSION_INFO",
                                              L"UPDATE_MSGBOX_CAPTION",
                                              L"UPDATE_MSGBOX_FILEERROR",
                                              L"UPDATE_MSGBOX_SUCCESS",
                                              L"UPDATE_MSGBOX_DELTMPERR",
                                              L"ERROR_TEMPFILE",
                                              L"ID_BUTTON_OK",
                                              L"ERROR_FILE_NOT_FOUND",
                                              L"ERROR_PATH_NOT_FOUND",
                                              L"STATUS_LM_UP2DATE",
                                              L"ERROR_VERSIONINFO_NOT_FOUND",
                                              L"ERROR",
                                              L"PROPERTIES_MEDIA",
                                              L"PROPERTIES_AUDIO",
                                              L"VIDEO",
                                              L"AUDIO",
                                              L"LANGUAGE",
                                              L"FILEASSOCIATIONS",
                                              L"GENERAL",
                                              L"VERSION",
                                              L"CREATOR",
                                              L"MEDIAFILES",
                                              L"AUDIOFILE",
                                              L"ALLFILES",
                                              L"VIDEOFILE",
                                              L"SECONDS",
                                              L"DONTCHANGE",
                                              L"DEFAULT_VIDEO_RENDERER",
                                              L"IDLE",
                                              L"NORMAL",
                                              L"HIGH",
                                              L"REALTIME",
                                              L"SELECTSCREENSHOTDIR",
                                              L"PLAYBACK",
                                              L"EXTENSION",
                                              L"ADD",
                                              L"DELETE",
                                              L"ASSOCALLEXT",
                                              L"UNASSOCALLEXT",
                                              L"ERROR2",
                                              L"ERROROPENING",
                                              L"PLAYLIST",
                                              L"TOP",
                                              L"BOTTOM",
                                              L"UNINSTALL_MSGBOX_CAPTION",
                                              L"UNINSTALL_MSGBOX_SUCCESS",
                                              L"ERROR_HISTORY_NOT_FOUND",
                                              L"YES",
                                              L"BUILD",
                                              L"TYPE",
                                              L"DETAILS",
                                              L"SELECTVIDEOTSDIR",
                                              L"DESCRIPTION",
                                              L"TIME",
                                              L"NODISKFOUND",
                                              L"DELLIST",
                                              L"DVD",
                                              L"STREAMING",
                                              L"DREAMBOX",
                                              L"VDR",
                                              L"ABOVE_NORMAL",
                                              L"BELOW_NORMAL"};
    // Stops the build if keys are added to or removed from the list without updating the count
    // here.
    static_assert(sizeof(codeKeys) / sizeof(codeKeys[0]) == 66, "66 keys");

    CLanguageTables tables;
    for (int id : {IDR_LNG_GERMAN, IDR_LNG_ENGLISH})
    {
        // The same object loads both resources in turn, so each load must fully replace the
        // previous language.
        ASSERT_EQ(tables.LoadResource(id), S_OK);
        EXPECT_EQ(tables.m_nLanguageType, CLanguageTables::TypeResource);
        EXPECT_EQ(tables.m_nResourceId, id);
        EXPECT_EQ(tables.GetString(L"File", L"Version"), L"1.3.2.0");
        for (const wchar_t* key : codeKeys)
            EXPECT_FALSE(tables.Code(key).IsEmpty()) << id << " lacks " << CString(key).ToUtf8();
    }

    ASSERT_EQ(tables.LoadResource(IDR_LNG_GERMAN), S_OK);
    EXPECT_EQ(tables.GetString(L"File", L"Language"), L"Deutsch");
    ASSERT_EQ(tables.LoadResource(IDR_LNG_ENGLISH), S_OK);
    EXPECT_EQ(tables.GetString(L"File", L"Language"), L"English");
    EXPECT_EQ(tables.GetString(L"code", L"seconds"), L"Seconds");
    EXPECT_EQ(tables.Code(L"DELLIST"), L"Delete list");
    EXPECT_EQ(tables.Code(L"NODISKFOUND"), L"No disk in drive");
    EXPECT_EQ(tables.Code(L"VERSION_INFO"),
              L"Your Lumetra version is outdated! (Build: %s)\nWould you like to download\n"
              L"and install the new version (Build: %s)?");
}

TEST(LanguageTables, FailedResourceLoadKeepsTheLanguage)
{
    CLanguageTables tables;
    ASSERT_EQ(tables.LoadResource(IDR_LNG_ENGLISH), S_OK);
    // Numbers of the header without a resource yet, unknown names, and a
    // number that would alias a real one in 16 bits.
    for (int id : {IDR_LNG1, IDR_LNG_HESSISCH, tables.FindDefine(L"IDR_LNG_KLINGON"), 0, 0x10000 + IDR_LNG_GERMAN})
        EXPECT_EQ(tables.LoadResource(id), E_FAIL) << id;
    // After every refusal, the English resource is still current and its texts still answer.
    EXPECT_EQ(tables.m_nResourceId, IDR_LNG_ENGLISH);
    EXPECT_EQ(tables.Code(L"SECONDS"), L"Seconds");
}

TEST(LanguageTables, MapsResourceNamesAndNumbers)
{
    CLanguageTables tables;
    // Define names match without regard to case. An unknown name gives -1, and an unknown number
    // gives an empty name.
    EXPECT_EQ(tables.FindDefine(L"idd_settings_general"), IDD_SETTINGS_GENERAL);
    EXPECT_EQ(tables.FindDefine(L"IDR_LNG_GERMAN"), IDR_LNG_GERMAN);
    EXPECT_EQ(tables.FindDefine(L"IDD_DEBUG"), IDD_DEBUG);
    EXPECT_EQ(tables.FindDefine(L"IDD_NOT_THERE"), -1);
    EXPECT_EQ(tables.GetDefineName(1038), L"IDC_VIDEO_REPLACE");
    EXPECT_EQ(tables.GetDefineName(1113), L"IDC_BUTTON_STREAM");
    EXPECT_EQ(tables.GetDefineName(4242), L"");
    // Its line is separated by tabs only: no name, number 0.
    EXPECT_EQ(tables.FindDefine(L"IDR_SHIELD"), -1);
    EXPECT_EQ(tables.FindDefine(L""), -1);
}

TEST(LanguageTables, LoadsFilesOfTheProgramFolder)
{
    CLanguageTables tables;
    // The scratch files are declared after tables and so are destroyed first, at the end of the
    // test; each stays on disk through every load.
    CScratchFile empty(ProgramFolder() + L"coreB-empty.lng", "");
    CScratchFile noSection(ProgramFolder() + L"coreB-nosection.lng", "just=text\n");
    CScratchFile good(ProgramFolder() + L"coreB-good.lng", "\xEF\xBB\xBF[Code]\nSECONDS=Sek.\n");

    // LoadFile takes a bare name, finds the file in the program folder, and records the name for
    // GetFileName.
    ASSERT_EQ(tables.LoadFile(L"coreB-good.lng"), S_OK);
    EXPECT_EQ(tables.m_nLanguageType, CLanguageTables::TypeFile);
    EXPECT_EQ(tables.GetFileName(), L"coreB-good.lng");
    EXPECT_EQ(tables.Code(L"SECONDS"), L"Sek.");

    // An empty file fails the same way as a missing one, and neither disturbs the file already
    // loaded.
    EXPECT_EQ(tables.LoadFile(L"coreB-empty.lng"), E_FAIL);
    EXPECT_EQ(tables.LoadFile(L"coreB-missing.lng"), E_FAIL);
    EXPECT_EQ(tables.GetFileName(), L"coreB-good.lng");
    EXPECT_EQ(tables.Code(L"SECONDS"), L"Sek.");

    // A text without any section still loads but leaves no sections, so the earlier "Sek." is
    // gone.
    ASSERT_EQ(tables.LoadFile(L"coreB-nosection.lng"), S_OK);
    EXPECT_EQ(tables.GetSections(), nullptr);
    EXPECT_EQ(tables.Code(L"SECONDS"), L"");
}

TEST(LanguageTables, RefusesFileNamesOutsideTheProgramFolder)
{
    const CString folder = ProgramFolder();
    // Dropping the trailing separator and taking the folder again gives the parent folder.
    const CString parent = CAllgemein::GetFolder(folder.Left(folder.GetLength() - 1));
    // A real file sits in the parent, so each refusal below is about the name, not about a missing
    // file.
    CScratchFile outside(parent + L"coreB-outside.lng", "[Code]\nSECONDS=outside\n");

    CLanguageTables tables;
    // Refused names: relative climbs with either slash, an absolute path, a drive-relative path, a
    // stream suffix, a bare "..", an empty name, and the device names CON and NUL.
    for (const CString& name :
         {CString(L"..\\coreB-outside.lng"), CString(L"../coreB-outside.lng"), parent + L"coreB-outside.lng",
          CString(L"C:coreB-outside.lng"), CString(L"coreB-outside.lng:stream"), CString(L".."), CString(L""),
          CString(L"CON"), CString(L"NUL")})
        EXPECT_EQ(tables.LoadFile(name), E_FAIL) << name.ToUtf8();
    // No refused name loaded anything, so the table is still empty.
    EXPECT_EQ(tables.m_nLanguageType, CLanguageTables::TypeNone);
    EXPECT_EQ(tables.Code(L"SECONDS"), L"");
}

} // namespace
