#pragma once

#include "platform/framework/Wnd.h"

// A tool bar control that the parent docks (ControlBars.h): it never moves or
// sizes itself. Buttons send WM_COMMAND with their command id to the parent.
class CToolBarCtrl : public CWnd
{
public:
    // style: TBSTYLE_* and CCS_TOP or CCS_BOTTOM for the docking edge, with
    // the WS_* window styles.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Button and image sizes; the bar's height follows the button height.
    void SetSizes(SIZE button, SIZE image);
    HIMAGELIST SetImageList(HIMAGELIST images);
    HIMAGELIST SetHotImageList(HIMAGELIST images);
    void SetToolTips(HWND hToolTip);

    int GetButtonCount() const;
    BOOL InsertButton(int index, const TBBUTTON& button);
    BOOL GetButton(int index, TBBUTTON* button) const;
    // -1 when no button has the command id.
    int CommandToIndex(UINT commandId) const;
    BOOL GetItemRect(int index, RECT* rect) const;
    // TBSTATE_* of the button, -1 when there is none.
    int GetState(UINT commandId) const;
    BOOL SetState(UINT commandId, UINT state);
    BOOL SetButtonImage(UINT commandId, int image);
    int GetButtonImage(UINT commandId) const;
};
