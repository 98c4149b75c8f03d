/*
 * Checks that a CWaitCursor shows the system wait cursor for as long as it exists, then puts back
 * the arrow cursor that was set before it.
 */
#include "platform/framework/FileDialog.h"

#include <gtest/gtest.h>

TEST(WaitCursor, ShowsTheWaitCursorWhileItLivesAndRestoresTheOldOne)
{
    const HCURSOR hArrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(hArrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), hArrow);
}
