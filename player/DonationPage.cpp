/*
 * Builds the donation page address from a web site address, accepting only an http or https
 * address whose remainder is a plain host name.
 */
#include "player/DonationPage.h"

const wchar_t kDefaultWebSite[] = L"https://www.daverin-software.com";

namespace
{

const int kMaxHostLength = 253;
const int kMaxLabelLength = 63;

bool IsHostCharacter(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'-';
}

// Dot-separated labels of host characters, none empty, none starting or
// ending with '-'.
bool IsPlainHostName(const CString& strHost)
{
    const int nLength = strHost.GetLength();
    if (nLength == 0 || nLength > kMaxHostLength)
        return false;
    int nLabelStart = 0;
    for (int i = 0; i <= nLength; ++i)
    {
        // A dot is assumed after the last character so that the final label is checked like the
        // others.
        const wchar_t ch = i < nLength ? strHost[i] : L'.';
        if (ch != L'.')
        {
            if (!IsHostCharacter(ch))
                return false;
            continue;
        }
        const int nLabelLength = i - nLabelStart;
        // For example, "a..b" fails on an empty label and "-a.com" fails on a leading hyphen.
        if (nLabelLength == 0 || nLabelLength > kMaxLabelLength || strHost[nLabelStart] == L'-' ||
            strHost[i - 1] == L'-')
            return false;
        nLabelStart = i + 1;
    }
    return true;
}

} // namespace

bool MakeDonationAddress(const CString& strWebSite, CString& strAddress)
{
    CString strRest;
    CString strScheme;
    for (const wchar_t* pszScheme : {L"http://", L"https://"})
    {
        const int nSchemeLength = static_cast<int>(wcslen(pszScheme));
        // The scheme is matched without regard to case, but the address is built with the
        // lowercase spelling from the list.
        if (strWebSite.Left(nSchemeLength).CompareNoCase(pszScheme) == 0)
        {
            strScheme = pszScheme;
            strRest = strWebSite.Mid(nSchemeLength);
        }
    }
    if (strScheme.IsEmpty())
        return false;
    // One trailing slash is dropped; any path, port or further slash fails the host check, since
    // neither "/" nor ":" is a host character.
    if (strRest.GetLength() > 0 && strRest[strRest.GetLength() - 1] == L'/')
        strRest = strRest.Left(strRest.GetLength() - 1);
    if (!IsPlainHostName(strRest))
        return false;
    strAddress = strScheme + strRest + L"/donate.php";
    return true;
}
