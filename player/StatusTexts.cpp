/*
 * Turns engine values into the status-bar and query texts with printf-style formats.
 */
#include "player/StatusTexts.h"

CString FormatMediaTime(int nHundredths)
{
    const int nHours = nHundredths / 360000;
    // The seconds left after whole hours: 366100 hundredths gives hours 1 and seconds 3661 - 3600
    // = 61, so 01:01:01.
    const int nSeconds = nHundredths / 100 - nHours * 3600;
    CString text;
    text.Format(L"%.2i:%.2i:%.2i", nHours, nSeconds / 60, nSeconds % 60);
    return text;
}

CString FormatClockTime(int nHundredths)
{
    return FormatMediaTime(nHundredths < 0 ? 0 : nHundredths);
}

CString FormatFrameRate(double dFramesPerSecond, bool bHasVideo)
{
    CString text;
    if (bHasVideo)
        text.Format(L"%.2f fps", dFramesPerSecond);
    return text;
}

CString FormatZoomPercent(double dFactor)
{
    CString text;
    // The percent sign goes in as an argument, so the format needs no escape; %.0f rounds, so
    // 1.054 gives 105%.
    text.Format(L"%.0f%s", dFactor * 100.0, L"%");
    return text;
}

CString FormatVideoSize(int nWidth, int nHeight)
{
    CString text;
    text.Format(L"%i x %i", nWidth, nHeight);
    return text;
}

CString MediaTitleFromName(const CString& strName)
{
    const int nDot = strName.ReverseFind(L'.');
    return nDot < 0 ? strName : strName.Left(nDot);
}
