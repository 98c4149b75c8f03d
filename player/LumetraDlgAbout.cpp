#include "player/LumetraDlg.h"

void CLumetraDlg::OnHilfeInfo()
{
    if (m_bFullScreen)
        ::ShowCursor(TRUE);
    m_InfoDlg.DoModal();
    if (m_bFullScreen)
        ::ShowCursor(FALSE);
}
