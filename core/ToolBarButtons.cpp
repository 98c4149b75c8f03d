/*
 * Holds up to kMaxButtons heap-allocated buttons in a fixed array. Add fills the array in order,
 * and lookups search it linearly. The table owns the buttons and deletes them in its destructor.
 * Name lookups all go through FindByName, while GetTextByImage matches on the image index instead.
 */
#include "core/ToolBarButtons.h"

CToolBarButton::CToolBarButton(const CString& name, const CString& text, int nImage)
    : m_nImage(nImage),
      m_strName(name),
      m_strText(text)
{
}

CToolBarButtons::~CToolBarButtons()
{
    // Unused slots stay null from the member initializer, and deleting null does nothing, so the
    // whole array can be walked.
    for (CToolBarButton* button : m_pButtons)
        delete button;
}

void CToolBarButtons::Add(const CString& name, const CString& text, int nImage)
{
    if (m_nCount >= kMaxButtons)
        return;
    m_pButtons[m_nCount++] = new CToolBarButton(name, text, nImage);
}

CToolBarButton* CToolBarButtons::FindByName(const wchar_t* name) const
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < m_nCount; ++i)
    {
        if (m_pButtons[i]->GetName().Compare(name) == 0)
            return m_pButtons[i];
    }
    return nullptr;
}

int CToolBarButtons::GetImage(const wchar_t* name) const
{
    const CToolBarButton* button = FindByName(name);
    // An unknown name gives image 0 here and an empty text in GetText, the same values a real
    // button could hold.
    return button ? button->GetImage() : 0;
}

CString CToolBarButtons::GetText(const wchar_t* name) const
{
    const CToolBarButton* button = FindByName(name);
    return button ? button->GetText() : CString();
}

void CToolBarButtons::SetText(const wchar_t* name, const CString& text)
{
    if (CToolBarButton* button = FindByName(name))
        button->SetText(text);
}

CString CToolBarButtons::GetTextByImage(int nImage) const
{
    for (int i = 0; i < m_nCount; ++i)
    {
        if (m_pButtons[i]->GetImage() == nImage)
            return m_pButtons[i]->GetText();
    }
    return CString();
}
