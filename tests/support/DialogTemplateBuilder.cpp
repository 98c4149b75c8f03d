/*
 * Lays out a DLGTEMPLATE as 16-bit words: a header with style, extended style, item count,
 * position, size, empty menu, standard class and caption, followed by one DLGITEMTEMPLATE per
 * AddControl, each starting on a DWORD boundary.
 */
#include "tests/support/DialogTemplateBuilder.h"

namespace
{
void AddDword(std::vector<WORD>& words, DWORD value)
{
    // Low word first, matching the little-endian layout of a DWORD in the template.
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
}
} // namespace

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, const wchar_t* caption, short cx, short cy)
{
    AddDword(m_words, style);
    AddDword(m_words, 0); // extended style
    // Two DWORDs precede this word, so it is index 4, which AddControl increments.
    m_words.push_back(0); // control count, raised by AddControl
    m_words.insert(m_words.end(), {0, 0, static_cast<WORD>(cx), static_cast<WORD>(cy)});
    m_words.push_back(0); // no menu
    m_words.push_back(0); // standard dialog class
    AddString(caption);
}

DialogTemplateBuilder& DialogTemplateBuilder::AddControl(const wchar_t* className, const wchar_t* text, WORD id,
                                                         DWORD style, short x, short y, short cx, short cy)
{
    // Each item must start on a DWORD boundary; after an odd number of words a padding word is
    // added.
    AlignToDword();
    AddDword(m_words, style | WS_CHILD | WS_VISIBLE);
    AddDword(m_words, 0);
    m_words.insert(m_words.end(),
                   {static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy), id});
    // The class is written as a name string, not as an atom ordinal.
    AddString(className);
    AddString(text);
    m_words.push_back(0); // no creation data
    ++m_words[4];         // cdit
    return *this;
}

void DialogTemplateBuilder::AddString(const wchar_t* text)
{
    for (; *text; ++text)
        m_words.push_back(static_cast<WORD>(*text));
    m_words.push_back(0);
}

void DialogTemplateBuilder::AlignToDword()
{
    if (m_words.size() % 2)
        m_words.push_back(0);
}
