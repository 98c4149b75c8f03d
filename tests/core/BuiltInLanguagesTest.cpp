// The built-in language files as data: every one carries what English
// carries, keeps its placeholders, menu accelerators and shortcuts, and is
// stored the way the loader and the language page expect.

#include "core/LanguageTables.h"
#include "resources/resource.h"
#include "tests/support/BuiltInLanguages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// One built-in language: the id of its LNG resource and the text its File section must give for
// Language; each entry becomes one instance of the parametrized tests below.
struct BuiltInLanguage
{
    int id;
    const wchar_t* language; // "Language" of the "File" section
};

// ExactlyTheEighteenAreBuiltIn checks this list against the executable's LNG resources, so a new
// language needs both its resource and an entry here.
const BuiltInLanguage kBuiltIn[] = {
    {IDR_LNG_GERMAN, L"Deutsch"},
    {IDR_LNG_ENGLISH, L"English"},
    {IDR_LNG_FRANCAIS, L"Fran\xE7"
                       L"ais"},
    {IDR_LNG_ESPANOL, L"Espa\xF1ol"},
    {IDR_LNG_ITALIANO, L"Italiano"},
    {IDR_LNG_SLOVAK, L"Slovak"},
    {IDR_LNG_GALEGO, L"Galego"},
    {IDR_LNG_RUSSIAN, L"Rusiian"},
    {IDR_LNG_MAGYAR, L"Magyar"},
    {IDR_LNG_NEDERLANDS, L"Nederlands"},
    {IDR_LNG_POLSKI, L"Polski"},
    {IDR_LNG_ELLENIKA, L"Ellenika"},
    {IDR_LNG_PORTBR, L"Portugu\xEAs Brasileiro"},
    {IDR_LNG_TURKISH, L"Turkish"},
    {IDR_LNG_BOSANSKI, L"Bosanski"},
    {IDR_LNG_HRVATSKI, L"Hrvatski"},
    {IDR_LNG_SRPSKI, L"Srpski(latinica)"},
    {IDR_LNG_JAPANESE, L"Japanese"},
};

// Keys upper-cased, as the lookups compare them.
using Section = std::map<std::wstring, std::wstring>;
using Language = std::map<std::wstring, Section>;

// Works on a copy because MakeUpper changes the string in place and the argument is const;
// "MainMenu" and "MAINMENU" thus land on the same map key.
std::wstring Upper(const CString& text)
{
    CString copy = text;
    copy.MakeUpper();
    return std::wstring(copy.GetString());
}

// Turns a section or key name into UTF-8 for gtest failure messages.
std::string Utf8(const std::wstring& text)
{
    return CString(text.c_str()).ToUtf8();
}

// Reads the raw bytes of the LNG resource with the given id from the test executable; if any step
// of the chain fails the result is an empty string, which the caller's size check reports.
std::string RawResource(int id)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), L"LNG");
    const HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
    const char* data = handle ? static_cast<const char*>(LockResource(handle)) : nullptr;
    // The length comes from SizeofResource, so zero bytes inside the data stay in the copy.
    return data ? std::string(data, SizeofResource(module, info)) : std::string();
}

// Sections as written (duplicates reported), values raw.
Language ReadLanguage(const CLanguageTables& tables, std::vector<std::string>& duplicates)
{
    Language language;
    for (const CLanguageSection* section = tables.GetSections(); section; section = section->m_pNext)
    {
        const std::wstring name = Upper(section->m_strName);
        // A section written twice is reported, then merged into the same map, so a key that
        // appears in both copies is reported as well.
        if (language.count(name))
            duplicates.push_back("section " + Utf8(name));
        Section& entries = language[name];
        for (const CLanguageEntry* entry = section->m_pEntries; entry; entry = entry->m_pNext)
        {
            // emplace keeps the first value and returns false for a repeated key, which is listed
            // as section/KEY, for example "MAINMENU/IDM_FILE_SAVE_AS".
            if (!entries.emplace(Upper(entry->m_strKey), entry->m_strValue.GetString()).second)
                duplicates.push_back(Utf8(name) + "/" + Utf8(Upper(entry->m_strKey)));
        }
    }
    return language;
}

// printf conversions in order, "%%" left out.
std::vector<std::wstring> Placeholders(const std::wstring& text)
{
    // Flag, width, precision and length characters that may stand between '%' and the conversion
    // letter; the first character outside this set ends the placeholder and is part of it.
    static const std::wstring kFlags = L"-+ #0123456789.hlLIwz";
    std::vector<std::wstring> found;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != L'%')
            continue;
        size_t j = i + 1;
        while (j < text.size() && kFlags.find(text[j]) != std::wstring::npos)
            ++j;
        // Only a '%' directly after the '%' is an escaped percent; "%5%" is still kept as a
        // placeholder.
        if (j < text.size() && text[j] == L'%' && j == i + 1)
        {
            i = j;
            continue;
        }
        // Example: "%d%%%5.2f" yields "%d" and "%5.2f"; a '%' at the very end yields "%" alone,
        // because j has reached the end and there is no conversion letter to take.
        found.push_back(text.substr(i, j < text.size() ? j - i + 1 : j - i));
        i = j;
    }
    return found;
}

// The one accelerator of a menu text: an "&" (not "&&") before a visible
// character. -1 without, -2 when the text has more than one or a dangling one.
int AcceleratorIndex(const std::wstring& text)
{
    int index = -1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != L'&')
            continue;
        // "&&" shows a literal ampersand, so both characters are skipped.
        if (i + 1 < text.size() && text[i + 1] == L'&')
        {
            ++i;
            continue;
        }
        // A second accelerator, an '&' at the end, or one before a space or before the backslash
        // of a "\t" shortcut counts as malformed. Examples: "&File" gives 0, "Save && Quit" gives
        // -1, "&a&b" gives -2.
        if (index != -1 || i + 1 >= text.size() || iswspace(text[i + 1]) || text[i + 1] == L'\\')
            return -2;
        index = static_cast<int>(i);
    }
    return index;
}

bool HasShortcut(const std::wstring& text)
{
    // The shortcut separator is searched as a backslash followed by 't', two characters, not as a
    // tab character.
    return text.find(L"\\t") != std::wstring::npos;
}

bool IsValidUtf8(const std::string& bytes)
{
    // With MB_ERR_INVALID_CHARS the call returns 0 for any invalid sequence, but it also returns 0
    // for empty input, hence the separate empty case.
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// Parametrized over kBuiltIn; English is loaded once for the suite and is the reference against
// which every language, English included, is compared.
class BuiltInLanguages : public ::testing::TestWithParam<BuiltInLanguage>
{
protected:
    static void SetUpTestSuite()
    {
        CLanguageTables tables;
        // A failure here ends only SetUpTestSuite; s_english then stays empty, and the comparison
        // reports every section of every language as one English lacks.
        ASSERT_EQ(tables.LoadResource(IDR_LNG_ENGLISH), S_OK);
        std::vector<std::string> duplicates;
        s_english = ReadLanguage(tables, duplicates);
        EXPECT_TRUE(duplicates.empty()) << duplicates.front();
    }

    static Language s_english;
};

Language BuiltInLanguages::s_english;

TEST_P(BuiltInLanguages, IsStoredAsUtf8WithMarkAndLineFeeds)
{
    const std::string bytes = RawResource(GetParam().id);
    // The size check also catches a missing resource, which RawResource returns as empty; the
    // first three bytes must be the mark, the file must use bare line feeds, and the rest must
    // decode as UTF-8.
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_TRUE(IsValidUtf8(bytes.substr(3)));
}

TEST_P(BuiltInLanguages, CarriesExactlyEnglishsKeysWithMatchingTexts)
{
    CLanguageTables tables;
    ASSERT_EQ(tables.LoadResource(GetParam().id), S_OK);
    // Each file names itself in File/Language, spelled as in kBuiltIn, and all carry the same
    // version string.
    EXPECT_EQ(tables.GetString(L"File", L"Language"), GetParam().language);
    EXPECT_EQ(tables.GetString(L"File", L"Version"), L"1.3.2.0");

    std::vector<std::string> duplicates;
    const Language language = ReadLanguage(tables, duplicates);
    for (const std::string& duplicate : duplicates)
        ADD_FAILURE() << "written twice: " << duplicate;

    // First direction: every section and key of this language must also exist in English.
    for (const auto& [name, section] : language)
    {
        const auto english = s_english.find(name);
        if (english == s_english.end())
        {
            ADD_FAILURE() << "section English lacks: " << Utf8(name);
            continue;
        }
        for (const auto& entry : section)
        {
            EXPECT_TRUE(english->second.count(entry.first))
                << "key English lacks: " << Utf8(name) << "/" << Utf8(entry.first);
        }
    }

    // Second direction: every English section and key must exist here, be non-empty where English
    // is non-empty, and carry the same printf placeholders in the same order.
    for (const auto& [name, englishSection] : s_english)
    {
        const auto found = language.find(name);
        if (found == language.end())
        {
            ADD_FAILURE() << "missing section: " << Utf8(name);
            continue;
        }
        for (const auto& [key, englishValue] : englishSection)
        {
            const auto entry = found->second.find(key);
            const std::string where = Utf8(name) + "/" + Utf8(key);
            if (entry == found->second.end())
            {
                ADD_FAILURE() << "missing key: " << where;
                continue;
            }
            const std::wstring& value = entry->second;
            EXPECT_FALSE(value.empty() && !englishValue.empty()) << "empty: " << where;
            EXPECT_EQ(Placeholders(value), Placeholders(englishValue)) << "placeholders: " << where;
            // Menu texts must also match English in whether they have an accelerator, not in where
            // it sits, and must have a "\t" shortcut exactly when English has one.
            if (name == L"MAINMENU")
            {
                const int english = AcceleratorIndex(englishValue);
                const int translated = AcceleratorIndex(value);
                EXPECT_NE(translated, -2) << "accelerator: " << where;
                EXPECT_EQ(translated >= 0, english >= 0) << "accelerator: " << where;
                EXPECT_EQ(HasShortcut(value), HasShortcut(englishValue)) << "shortcut: " << where;
            }
        }
    }
}

// Test names use the numeric id because gtest parameter names may hold only letters, digits and
// underscores, which the language names with spaces, parentheses and accented letters would break.
INSTANTIATE_TEST_SUITE_P(All, BuiltInLanguages, ::testing::ValuesIn(kBuiltIn),
                         [](const ::testing::TestParamInfo<BuiltInLanguage>& info) {
                             return "Id" + std::to_string(info.param.id);
                         });

// English is the reference: a key in it that names nothing is a typo that
// every other file would copy. The top-level menus are named by the main
// window's popup registry alone.
TEST(BuiltInLanguagesReference, EnglishKeysNameResourcesAndTheCodeKeysOfTheProgram)
{
    CLanguageTables tables;
    ASSERT_EQ(tables.LoadResource(IDR_LNG_ENGLISH), S_OK);
    for (const CLanguageSection* section = tables.GetSections(); section; section = section->m_pNext)
    {
        const CString name = section->m_strName;
        // These three sections are not checked against FindDefine at all.
        if (name == L"File" || name == L"ToolBar" || name == L"Code")
            continue;
        if (name != L"MainMenu")
        {
            // Every other section except MainMenu must itself be a known define; FindDefine
            // returns a negative value for a name it does not know.
            EXPECT_GE(tables.FindDefine(name), 0) << "section " << name.ToUtf8();
        }
        for (const CLanguageEntry* entry = section->m_pEntries; entry; entry = entry->m_pNext)
        {
            // Keys that have no define: the caption and the top-level menu names listed here, for
            // which no lookup is made.
            static const std::set<CString> kNamesWithoutNumber = {L"ID_CAPTION",     L"IDM_DATEI",   L"IDM_WIEDERGABE",
                                                                  L"IDM_NAVIGATION", L"IDM_ANSICHT", L"IDM_EXTRAS",
                                                                  L"IDM_HILFE"};
            if (!kNamesWithoutNumber.count(entry->m_strKey))
            {
                EXPECT_GE(tables.FindDefine(entry->m_strKey), 0) << name.ToUtf8() << "/" << entry->m_strKey.ToUtf8();
            }
        }
    }

    // The built-in languages leave the playlist's column heading empty.
    EXPECT_TRUE(tables.Code(L"DATEI").IsEmpty());
}

// English texts the user sees as they stand: tips of toggles, the
// file dialogs' filter names, and File and Playlist commands that carry no
// accelerator.
TEST(BuiltInLanguagesReference, EnglishTipsFilterNamesAndPlainMenuTexts)
{
    CLanguageTables tables;
    ASSERT_EQ(tables.LoadResource(IDR_LNG_ENGLISH), S_OK);
    const struct
    {
        const wchar_t* pszSection;
        const wchar_t* pszKey;
        const wchar_t* pszText;
    } texts[] = {
        {L"ToolBar", L"Loop", L"Loop On"},
        {L"ToolBar", L"NotOnTop", L"\"Always On Top\" Off"},
        {L"ToolBar", L"Clipping", L"Optimal Fill"},
        {L"ToolBar", L"FillScreen", L"Optimal Fit"},
        {L"Code", L"MEDIAFILES", L"Media Files (all types)"},
        {L"Code", L"VIDEOFILE", L"Video Files"},
        {L"Code", L"AUDIOFILE", L"Audio Files"},
        {L"Code", L"PLAYLIST", L"Playlist"},
        {L"Code", L"ALLFILES", L"All Files"},
        {L"MainMenu", L"IDM_FILE_STREAMING", L"Streaming..."},
        {L"MainMenu", L"IDM_FILE_SAVE_AS", L"Save as..."},
        {L"MainMenu", L"IDM_PLAYLIST_SHUFFLE", L"Shuffle"},
    };
    for (const auto& text : texts)
        EXPECT_EQ(tables.GetString(text.pszSection, text.pszKey), text.pszText) << CString(text.pszKey).ToUtf8();
}

// Languages enumerate in ascending ids for the language page; the header's
// unused language numbers have no resource.
TEST(BuiltInLanguagesReference, ExactlyTheEighteenAreBuiltIn)
{
    std::vector<int> ids;
    // EnumResourceNamesW passes the vector through its LONG_PTR parameter; resources named by
    // strings rather than integer ids are skipped.
    EnumResourceNamesW(
        GetModuleHandleW(nullptr), L"LNG",
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            if (IS_INTRESOURCE(name))
                reinterpret_cast<std::vector<int>*>(param)->push_back(
                    static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ids));
    std::set<int> expected;
    for (const BuiltInLanguage& language : kBuiltIn)
        expected.insert(language.id);
    // The set comparison ignores repeats, so this size check adds that no id was reported twice.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected);
    EXPECT_EQ(ids.size(), expected.size());
}

} // namespace
