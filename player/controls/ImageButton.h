#pragma once

#include "platform/framework/Button.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/ToolTipCtrl.h"

// An owner-drawn button (create it visible with BS_OWNERDRAW) showing one
// image of an image list, the same index of a second list while the mouse is
// over it, and a tool tip. The image lists are not owned.
class CImageButton : public CButton
{
    DECLARE_MESSAGE_TABLE()

public:
    CImageButton(int image, CImageList* normalImages, CImageList* hoverImages, const wchar_t* toolTip);

    void SetImage(int image);
    void SetToolTipText(const wchar_t* text);
    bool IsHovering() const { return m_bHover; }

    void DrawItem(DRAWITEMSTRUCT* item) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // A private timer of this window: the mouse left once it is outside at a tick.
    static const UINT_PTR kHoverTimer = 100;
    static const UINT kHoverTimerMs = 100;
    static const UINT_PTR kToolId = 1;

private:
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    void CreateToolTip();

    int m_nImage;
    CImageList* m_pNormalImages;
    CImageList* m_pHoverImages;
    bool m_bHover = false;
    CString m_strToolTip;
    CToolTipCtrl m_ToolTip; // created on first use
};
