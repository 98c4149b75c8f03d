#pragma once

#include <windows.h>

#include <vector>

// Builds a DLGTEMPLATE in memory, so dialog tests need no resource script.
class DialogTemplateBuilder
{
public:
    DialogTemplateBuilder(DWORD style, const wchar_t* caption, short cx, short cy);

    DialogTemplateBuilder& AddControl(const wchar_t* className, const wchar_t* text, WORD id, DWORD style, short x,
                                      short y, short cx, short cy);

    // Valid while the builder lives and gets no further controls.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void AddString(const wchar_t* text);
    void AlignToDword();

    std::vector<WORD> m_words;
};
