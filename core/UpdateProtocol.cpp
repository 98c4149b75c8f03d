/*
 * Provides the checks and names used by the program update. It compares build versions and
 * validates server-supplied object names and the server setting. It also builds the change-history
 * request, groups history reply lines, and derives the temporary file names. The only outside
 * state is the registry, which ReadSettingsString reads again on every call. The caller's fallback
 * is returned when the settings key cannot be opened.
 */
#include "core/UpdateProtocol.h"

#include "core/RegistryKey.h"
#include "core/Settings.h"
#include "core/UpdateSignature.h"

#include <cwctype>

namespace
{

const int kMaxObjectNameLength = 200;
// Each part is held at this ceiling while its digits are read, so "1234567890" parses as
// 999999999.
const unsigned long kMaxVersionPart = 999999999;

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

bool IsAsciiAlnum(wchar_t ch)
{
    return IsDigit(ch) || (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

bool HasControlCharacter(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] < 0x20 || text[i] == 0x7F)
            return true;
    }
    return false;
}

CString ReadSettingsString(const wchar_t* name, const CString& fallback)
{
    CString value = fallback;
    CRegistryKey settingsKey;
    // When the settings key cannot be opened, the fallback is returned as given.
    if (settingsKey.Open(HKEY_CURRENT_USER, CSettings::GetProductKeyPath() + L"\\Settings"))
        settingsKey.QueryString(name, value, 4096);
    return value;
}

} // namespace

BuildVersion ParseBuildVersion(const CString& text)
{
    BuildVersion version;
    int i = 0;
    while (i < text.GetLength() && std::iswspace(text[i]))
        ++i;
    // Parsing ends at the first character that is not part of the next number. "1.10b" reads 1,
    // then the dot, then 10, stops at 'b', and leaves parts 1, 10, 0, 0.
    for (int part = 0; part < 4; ++part)
    {
        if (!IsDigit(text[i]))
            break;
        unsigned long value = 0;
        for (; IsDigit(text[i]); ++i)
        {
            value = value * 10 + (text[i] - L'0');
            if (value > kMaxVersionPart)
                value = kMaxVersionPart;
        }
        version.parts[part] = value;
        // A character other than a dot after a part ends parsing, so "2.0rc1" gives 2.0.0.0.
        if (text[i] != L'.')
            break;
        ++i;
    }
    return version;
}

bool IsNewerBuild(const CString& installed, const CString& offered)
{
    const BuildVersion a = ParseBuildVersion(installed);
    const BuildVersion b = ParseBuildVersion(offered);
    for (int part = 0; part < 4; ++part)
    {
        // The first differing part decides. For installed "1.2.3" and offered "1.2.10", part 2
        // gives 10 > 3, which is newer. Equal versions are never newer.
        if (a.parts[part] != b.parts[part])
            return b.parts[part] > a.parts[part];
    }
    return false;
}

bool IsSafeUpdateObjectName(const CString& object)
{
    if (object.IsEmpty() || object.GetLength() > kMaxObjectNameLength)
        return false;
    int segmentStart = 0;
    // The loop goes one step past the last character so the final segment is checked like the
    // others. "/a", "a/", "a//b" and "a/../b" all fail on an empty or dot segment.
    for (int i = 0; i <= object.GetLength(); ++i)
    {
        const wchar_t ch = object[i];
        if (i == object.GetLength() || ch == L'/')
        {
            const CString segment = object.Mid(segmentStart, i - segmentStart);
            if (segment.IsEmpty() || segment == L"." || segment == L"..")
                return false;
            segmentStart = i + 1;
        }
        else if (!IsAsciiAlnum(ch) && ch != L'-' && ch != L'_' && ch != L'.')
        {
            return false;
        }
    }
    return true;
}

CString PercentEncodeUtf8(const CString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    CString encoded;
    // Encoding works on the UTF-8 bytes, and only letters, digits and -_.~ stay as they are. A
    // space becomes "%20", and "ä" becomes "%C3%A4".
    for (unsigned char byte : text.ToUtf8())
    {
        if (IsAsciiAlnum(byte) || byte == '-' || byte == '_' || byte == '.' || byte == '~')
        {
            encoded += static_cast<wchar_t>(byte);
        }
        else
        {
            encoded += L'%';
            encoded += static_cast<wchar_t>(kHex[byte >> 4]);
            encoded += static_cast<wchar_t>(kHex[byte & 15]);
        }
    }
    return encoded;
}

bool MakeHistoryObjectName(const CString& language, const CString& version, CString& object)
{
    // Control characters make the whole call fail instead of being encoded, and object is left
    // untouched.
    if (HasControlCharacter(language) || HasControlCharacter(version))
        return false;
    object =
        L"lumetra_update_history.php?lang=" + PercentEncodeUtf8(language) + L"&version=" + PercentEncodeUtf8(version);
    return true;
}

bool ParseUpdateServer(const CString& setting, CString& host, INTERNET_PORT& port)
{
    // Only the first colon splits host from port, so "host:80:1" fails because "80:1" is not all
    // digits.
    const int colon = setting.Find(L':');
    const CString name = colon < 0 ? setting : setting.Left(colon);
    // 253 characters is the longest host name allowed, and a name may not start with '-' or '.'.
    if (name.IsEmpty() || name.GetLength() > 253 || name[0] == L'-' || name[0] == L'.')
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
    {
        if (!IsAsciiAlnum(name[i]) && name[i] != L'-' && name[i] != L'.')
            return false;
    }
    unsigned long number = 0;
    if (colon >= 0)
    {
        const CString digits = setting.Mid(colon + 1);
        // At most five digits are read, so the number stays small before the range check. "8080"
        // gives port 8080, while "0" and "65536" fail.
        if (digits.IsEmpty() || digits.GetLength() > 5)
            return false;
        for (int i = 0; i < digits.GetLength(); ++i)
        {
            if (!IsDigit(digits[i]))
                return false;
            number = number * 10 + (digits[i] - L'0');
        }
        if (number == 0 || number > 65535)
            return false;
    }
    host = name;
    // Without a colon the default HTTP port is used, and host and port are only written on
    // success.
    port = static_cast<INTERNET_PORT>(colon >= 0 ? number : INTERNET_DEFAULT_HTTP_PORT);
    return true;
}

std::vector<HistoryRow> GroupHistoryRows(const std::vector<CString>& lines)
{
    std::vector<HistoryRow> rows;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Lines are grouped three at a time as build, type and details. An unfinished last group
        // still gives a row with its missing fields empty, so four lines give two rows, the second
        // with only strBuild.
        switch (i % 3)
        {
        case 0:
            rows.push_back({lines[i], CString(), CString()});
            break;
        case 1:
            rows.back().strType = lines[i];
            break;
        default:
            rows.back().strDetails = lines[i];
            break;
        }
    }
    return rows;
}

UpdateFiles GetUpdateFiles(const CString& programPath)
{
    return {programPath + L".tmp1.exe", programPath + L".tmp2.exe", programPath + L".tmp.sig"};
}

bool GetUpdateTarget(const CString& copyPath, CString& target)
{
    const CString suffix = L".tmp1.exe";
    // The match ignores case and needs something before the suffix. "C:\app.exe.TMP1.EXE" gives
    // "C:\app.exe", and ".tmp1.exe" alone fails.
    if (copyPath.GetLength() <= suffix.GetLength() || copyPath.Right(suffix.GetLength()).CompareNoCase(suffix) != 0)
        return false;
    target = copyPath.Left(copyPath.GetLength() - suffix.GetLength());
    return true;
}

CString ReadUpdateServerSetting()
{
    return ReadSettingsString(L"UpdateServer", CString());
}

CString ReadUpdatePublicKeySetting()
{
    // The built-in key is returned when no UpdatePublicKey value is stored or the key cannot be
    // opened.
    return ReadSettingsString(L"UpdatePublicKey", kDefaultUpdatePublicKey);
}
