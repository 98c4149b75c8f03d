/*
 * Fills the template in one left-to-right scan. Plain characters are copied, "%%" becomes one '%',
 * and each placeholder measured by PlaceholderLength takes the next value in order. The template
 * itself never reaches a formatting function.
 */
#include "core/TextTemplate.h"

namespace
{

bool IsLengthModifier(wchar_t ch)
{
    return ch == L'h' || ch == L'l';
}

bool IsValueConversion(wchar_t ch)
{
    return ch == L's' || ch == L'd' || ch == L'i' || ch == L'u';
}

// Length of the placeholder starting at `pos` (which holds '%'), or 0 when
// the text there is no placeholder we fill.
int PlaceholderLength(const CString& text, int pos)
{
    int end = pos + 1;
    // At most two modifier letters are accepted. "%ls" at pos 0 stops at end 2 and gives length 3,
    // and "%lls" gives 4. "%llls" gives 0 because the third 'l' is not a conversion.
    while (end < text.GetLength() && end - pos <= 2 && IsLengthModifier(text[end]))
        ++end;
    return IsValueConversion(text[end]) ? end - pos + 1 : 0;
}

} // namespace

CString FillTextTemplate(const CString& textTemplate, std::initializer_list<CString> values)
{
    CString result;
    auto nextValue = values.begin();
    const int length = textTemplate.GetLength();
    for (int pos = 0; pos < length;)
    {
        const wchar_t ch = textTemplate[pos];
        if (ch != L'%')
        {
            result += ch;
            ++pos;
            continue;
        }
        if (textTemplate[pos + 1] == L'%')
        {
            result += L'%';
            pos += 2;
            continue;
        }
        const int placeholder = PlaceholderLength(textTemplate, pos);
        // A placeholder with no value left falls through to the plain copy below, so "%d" stays
        // "%d" in the result.
        if (placeholder > 0 && nextValue != values.end())
        {
            result += *nextValue++;
            pos += placeholder;
            continue;
        }
        result += ch;
        ++pos;
    }
    return result;
}
