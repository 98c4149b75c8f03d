#pragma once

#include "platform/framework/String.h"

// One tool-bar button: its image index, its name (the key of its tip in the
// language section "ToolBar") and its tip text.
class CToolBarButton
{
public:
    CToolBarButton(const CString& name, const CString& text, int nImage);
    virtual ~CToolBarButton() = default;

    int GetImage() const { return m_nImage; }
    CString GetName() const { return m_strName; }
    CString GetText() const { return m_strText; }
    void SetText(const CString& text) { m_strText = text; }

private:
    int m_nImage;
    CString m_strName;
    CString m_strText;
};

// The main window's table of tool-bar buttons. Names compare exactly, case
// included; lookups take the first match in the order the buttons were added.
class CToolBarButtons
{
public:
    static constexpr int kMaxButtons = 100;

    CToolBarButtons() = default;
    virtual ~CToolBarButtons();
    CToolBarButtons(const CToolBarButtons&) = delete;
    CToolBarButtons& operator=(const CToolBarButtons&) = delete;

    void Add(const CString& name, const CString& text, int nImage); // ignored when full
    int GetImage(const wchar_t* name) const;                        // 0 when unknown
    CString GetText(const wchar_t* name) const;
    void SetText(const wchar_t* name, const CString& text);
    CString GetTextByImage(int nImage) const;
    int GetCount() const { return m_nCount; }

private:
    CToolBarButton* FindByName(const wchar_t* name) const;

    int m_nCount = 0;
    CToolBarButton* m_pButtons[kMaxButtons] = {};
};
