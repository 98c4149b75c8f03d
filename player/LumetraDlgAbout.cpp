/*
 * Runs m_InfoDlg modally through RunModalDialog and ignores its result.
 */
#include "player/LumetraDlg.h"

void CLumetraDlg::OnHilfeInfo()
{
    RunModalDialog([&] { return m_InfoDlg.DoModal(); });
}
