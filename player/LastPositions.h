#pragma once

#include "platform/framework/String.h"

// The last played position of each media file: the product key's "Videos"
// sub-key, one REG_SZ value per media name holding the position in seconds
// ("123.45"). Values are never removed.
class CLastPositions
{
public:
    // position in 1/100 s. Position 0 (or less) is no resume point: it
    // leaves a stored one as it is.
    static void Save(const CString& mediaName, int position);
    // A stored position greater than zero.
    static bool HasPosition(const CString& mediaName);
    // The whole seconds of the stored position, in 1/100 s; 0 when there is
    // none to jump to.
    static int GetJumpPosition(const CString& mediaName);

private:
    static bool Read(const CString& mediaName, CString& text);
};
