/*
 * Holds the player's translation tables: resource names with their numbers, read from a text
 * resource of the program, and sections of key/value texts. The sections come from an "LNG"
 * resource or from a file in the program folder. Loading decodes the bytes, drops the previous
 * sections and parses the text line by line. Each new section or entry is pushed at the head of
 * its list, so a later duplicate is found before an earlier one. GetString looks a text up by
 * section and key, ignoring case; FindDefine and GetDefineName translate between names and
 * numbers.
 */
#include "core/LanguageTables.h"

#include "core/Allgemein.h"
#include "resources/resource.h"

#include <climits>
#include <vector>

namespace
{

// Bytes of a resource of this program, or null.
const BYTE* FindOwnResource(int number, const wchar_t* type, DWORD& size)
{
    // Cleared first so that every null return comes with a size of 0.
    size = 0;
    // MAKEINTRESOURCE keeps only 16 bits: anything else would name another resource.
    if (number <= 0 || number > 0xFFFF)
        return nullptr;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(number), type);
    if (info == nullptr)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, info);
    // Resource memory lives as long as the module and is never freed here.
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (data != nullptr)
        size = SizeofResource(module, info);
    return data;
}

// Leading decimal number of the text; 0 when it does not start with a digit.
int LeadingNumber(const CString& text)
{
    int number = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        const int digit = text[i] - L'0';
        // Stops before overflowing and keeps the digits so far: "2147483648" gives 214748364.
        if (number > (INT_MAX - digit) / 10)
            break;
        number = number * 10 + digit;
    }
    return number;
}

bool ReadWholeFile(const CString& path, std::vector<BYTE>& bytes)
{
    // Only ordinary files: a device name such as CON would block the read.
    HANDLE file = CAllgemein::OpenDiskFileForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    LARGE_INTEGER size = {};
    // Empty files and files of 2 GiB or more are refused, so the size fits the DWORD read and the
    // int of DecodeTextBuffer.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x80000000LL)
    {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // A short read counts as failure.
        ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
    }
    CloseHandle(file);
    return ok;
}

} // namespace

CLanguageTables::CLanguageTables()
{
    LoadDefines();
}

CLanguageTables::~CLanguageTables()
{
    FreeSections();
    FreeDefines();
}

void CLanguageTables::LoadDefines()
{
    DWORD size = 0;
    const BYTE* data = FindOwnResource(IDR_RESOURCE_LLM, L"TEXT", size);
    if (data == nullptr)
        return;

    CString line;
    // Each byte becomes one character; a last line without a line feed is never processed.
    for (DWORD i = 0; i < size; ++i)
    {
        const BYTE byte = data[i];
        if (byte == '\r')
            continue;
        if (byte != '\n')
        {
            line += static_cast<wchar_t>(byte);
            continue;
        }
        line.Trim();
        if (line.Find(L"#define ") >= 0)
        {
            line.TrimLeft(L"#define ");
            const int firstBlank = line.Find(L' ');
            const int lastBlank = line.ReverseFind(L' ');
            auto* define = new CResourceDefine;
            // For "IDD_ABOUT    100" the name ends at the first blank and the number follows the
            // last one; a line without a blank gets an empty name.
            define->m_strName = firstBlank >= 0 ? line.Left(firstBlank) : CString();
            define->m_nNumber = LeadingNumber(lastBlank >= 0 ? line.Mid(lastBlank + 1) : line);
            define->m_pNext = m_pDefines;
            m_pDefines = define;
        }
        line.Empty();
    }
}

void CLanguageTables::FreeDefines()
{
    while (m_pDefines != nullptr)
    {
        CResourceDefine* next = m_pDefines->m_pNext;
        delete m_pDefines;
        m_pDefines = next;
    }
}

void CLanguageTables::FreeSections()
{
    while (m_pSections != nullptr)
    {
        CLanguageSection* nextSection = m_pSections->m_pNext;
        while (m_pSections->m_pEntries != nullptr)
        {
            CLanguageEntry* nextEntry = m_pSections->m_pEntries->m_pNext;
            delete m_pSections->m_pEntries;
            m_pSections->m_pEntries = nextEntry;
        }
        delete m_pSections;
        m_pSections = nextSection;
    }
    m_pCurrentSection = nullptr;
}

HRESULT CLanguageTables::LoadResource(int resourceId)
{
    DWORD size = 0;
    const BYTE* data = FindOwnResource(resourceId, L"LNG", size);
    if (data == nullptr || FAILED(LoadFromBuffer(data, size)))
        return E_FAIL;
    // Set only after success; a failed load leaves the previous sections and source untouched,
    // since LoadFromBuffer frees them only after decoding.
    m_nResourceId = resourceId;
    m_nLanguageType = TypeResource;
    return S_OK;
}

bool CLanguageTables::IsPlainFileName(const CString& fileName)
{
    // Refusing separators, colons and dot names keeps the name from leaving the program folder.
    return !fileName.IsEmpty() && fileName.FindOneOf(L"\\/:") < 0 && fileName != L"." && fileName != L"..";
}

HRESULT CLanguageTables::LoadFile(const CString& fileName)
{
    // The name comes from the registry or the command line: it may only name
    // a file of the program folder.
    if (!IsPlainFileName(fileName))
        return E_FAIL;
    std::vector<BYTE> bytes;
    const CString path = CAllgemein::GetFolder(CAllgemein::GetModulePath()) + fileName;
    if (!ReadWholeFile(path, bytes) || FAILED(LoadFromBuffer(bytes.data(), bytes.size())))
        return E_FAIL;
    m_strFileName = fileName;
    m_nLanguageType = TypeFile;
    return S_OK;
}

HRESULT CLanguageTables::LoadFromBuffer(const BYTE* data, size_t byteCount)
{
    // The upper bound keeps byteCount within the int that DecodeTextBuffer takes.
    if (data == nullptr || byteCount == 0 || byteCount >= 0x80000000u)
        return E_FAIL;
    std::vector<wchar_t> text(byteCount + 1);
    if (CAllgemein::DecodeTextBuffer(text.data(), data, static_cast<int>(byteCount)) < 0)
        return E_FAIL;
    // The old sections are dropped only once decoding has succeeded.
    FreeSections();
    ParseText(text.data());
    return S_OK;
}

void CLanguageTables::ParseText(const wchar_t* text)
{
    CString line;
    bool lineEnded = false;
    for (const wchar_t* p = text;; ++p)
    {
        const wchar_t ch = *p;
        const bool lineBreak = ch == L'\r' || ch == L'\n';
        // A line ends when a non-break character follows breaks or the text ends, so "\r\n" and
        // blank lines count as one break.
        if (ch == L'\0' || (lineEnded && !lineBreak))
        {
            line.Trim();
            if (!line.IsEmpty())
                ParseLine(line);
            line.Empty();
            lineEnded = false;
        }
        if (ch == L'\0')
            break;
        if (lineBreak)
            lineEnded = true;
        else
            line += ch;
    }
}

void CLanguageTables::ParseLine(const CString& line)
{
    if (line[0] == L'#')
        return;
    if (line[0] == L'[')
    {
        auto* section = new CLanguageSection;
        // Drops the last character whatever it is: "[MainMenu" names "MainMen".
        section->m_strName = line.Mid(1, line.GetLength() - 2);
        section->m_pNext = m_pSections;
        m_pSections = section;
        m_pCurrentSection = section;
        return;
    }
    const int equals = line.Find(L'=');
    // A line without "=", or starting with it, is ignored, as is every entry before the first
    // section.
    if (m_pCurrentSection == nullptr || equals < 1)
        return;
    auto* entry = new CLanguageEntry;
    entry->m_strKey = line.Left(equals);
    // Only the whole line was trimmed: "Open = x" gives the key "Open " and the value " x".
    entry->m_strValue = line.Mid(equals + 1);
    entry->m_pNext = m_pCurrentSection->m_pEntries;
    m_pCurrentSection->m_pEntries = entry;
}

CString CLanguageTables::GetString(const wchar_t* section, const wchar_t* key) const
{
    if (section == nullptr || key == nullptr)
        return CString();
    for (const CLanguageSection* s = m_pSections; s != nullptr; s = s->m_pNext)
    {
        if (s->m_strName.CompareNoCase(section) != 0)
            continue;
        for (const CLanguageEntry* e = s->m_pEntries; e != nullptr; e = e->m_pNext)
        {
            if (e->m_strKey.CompareNoCase(key) == 0)
            {
                CString value = e->m_strValue;
                // The escapes are turned into tab and line feed on each lookup; the stored value
                // keeps them.
                value.Replace(L"\\t", L"\t");
                value.Replace(L"\\n", L"\n");
                return value;
            }
        }
    }
    return CString();
}

int CLanguageTables::FindDefine(const wchar_t* name) const
{
    // The header's tab-separated line yields an empty name; it is never found.
    if (name == nullptr || *name == L'\0')
        return -1;
    // The first match in list order wins, which is the last matching define line of the resource.
    for (const CResourceDefine* d = m_pDefines; d != nullptr; d = d->m_pNext)
    {
        if (d->m_strName.CompareNoCase(name) == 0)
            return d->m_nNumber;
    }
    return -1;
}

CString CLanguageTables::GetDefineName(int number) const
{
    for (const CResourceDefine* d = m_pDefines; d != nullptr; d = d->m_pNext)
    {
        if (d->m_nNumber == number)
            return d->m_strName;
    }
    return CString();
}
