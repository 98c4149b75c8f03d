#include "player/CommandLineOptions.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <string>

namespace
{
const wchar_t* SkipSpaces(const wchar_t* p)
{
    while (*p && iswspace(*p))
        ++p;
    return p;
}

// The leading decimal number of the text (sign, digits, point, exponent),
// 0 when there is none. Only those characters are handed to the runtime, so
// hexadecimal and "inf" or "nan" texts read as no number, whatever the
// runtime would make of them; a number past the double range reads as
// infinite.
double ReadDecimal(const CString& strText)
{
    const wchar_t* p = SkipSpaces(strText.GetString());
    std::wstring number;
    while (*p && wcschr(L"0123456789+-.eE", *p))
        number += *p++;
    return wcstod(number.c_str(), nullptr);
}

// The low 8 bits of the leading decimal integer (optional sign), taken
// digit by digit so that no length of digits can overflow.
BYTE ReadIntegerLow8Bits(const CString& strText)
{
    const wchar_t* p = SkipSpaces(strText.GetString());
    const bool bNegative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    unsigned value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
        value = (value * 10 + static_cast<unsigned>(*p - L'0')) & 0xFF;
    return static_cast<BYTE>(bNegative ? (0x100 - value) & 0xFF : value);
}

LONG ToVideoExtent(double dPixels)
{
    // Also a factor of infinity on a source of 0 pixels.
    if (!(dPixels > 0.0))
        return 0;
    return static_cast<LONG>(std::min(dPixels, static_cast<double>(kMaxOptionVideoExtent)));
}
} // namespace

PairedOption ChoosePairedOption(bool bOn, bool bOff)
{
    if (bOn && bOff)
        return PairedOption::Both;
    if (bOn)
        return PairedOption::On;
    return bOff ? PairedOption::Off : PairedOption::Neither;
}

VideoSizeOption ParseVideoSizeOption(const CString& strValue)
{
    VideoSizeOption option = {false, false, 0.0, 0.0};
    int iSeparator = strValue.Find(L'x');
    if (iSeparator < 0)
        iSeparator = strValue.Find(L'X');
    if (iSeparator < 0)
        return option;

    const double dWidth = ReadDecimal(strValue.Left(iSeparator));
    const double dHeight = ReadDecimal(strValue.Mid(iSeparator + 1));
    // A video area has no negative side; "x480" names no width.
    if (!(dWidth > 0.0) || !(dHeight >= 0.0))
        return option;
    option = {true, dHeight == 0.0, dWidth, dHeight};
    return option;
}

SIZE ResolveVideoSize(const VideoSizeOption& option, SIZE sourceVideo)
{
    if (!option.bValid)
        return {0, 0};
    if (!option.bFactor)
        return {ToVideoExtent(option.dWidth), ToVideoExtent(option.dHeight)};
    return {ToVideoExtent(sourceVideo.cx * option.dWidth), ToVideoExtent(option.dWidth * sourceVideo.cy)};
}

bool ParseJumpPosition(const CString& strValue, int* pHundredths)
{
    const double dSeconds = ReadDecimal(strValue);
    if (!(dSeconds > 0.0))
        return false;
    const double dHundredths = dSeconds * 100.0;
    *pHundredths = dHundredths >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(dHundredths);
    return true;
}

bool ParseBorderColour(const CString& strValue, COLORREF* pColour)
{
    const int iFirst = strValue.Find(L',');
    if (iFirst < 0)
        return false;
    const int iSecond = strValue.Find(L',', iFirst + 1);
    if (iSecond < 0)
        return false;
    *pColour = RGB(ReadIntegerLow8Bits(strValue.Left(iFirst)),
                   ReadIntegerLow8Bits(strValue.Mid(iFirst + 1, iSecond - iFirst - 1)),
                   ReadIntegerLow8Bits(strValue.Mid(iSecond + 1)));
    return true;
}
