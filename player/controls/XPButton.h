#pragma once

#include "platform/framework/Button.h"

// A push button that draws a 16 x 16 icon beside its caption, the pair
// centred together. The icon is placed once after each SetIcon; a later
// change of caption or size leaves it where it was.
class CXPButton : public CButton
{
    DECLARE_MESSAGE_TABLE()

public:
    // Not owned: the caller keeps the icon alive and destroys it.
    void SetIcon(HICON icon);
    POINT GetIconPos() const { return m_ptIcon; }

private:
    void OnPaint();

    HICON m_hIcon = nullptr;
    BOOL m_bRecalc = TRUE;
    POINT m_ptIcon = {0, 0};
};
