/*
 * Keeps each media file's last played position as seconds text in the current user's registry.
 * Save turns 1/100 s into that text, and the readers parse it back: HasPosition as a decimal,
 * GetJumpPosition as whole seconds only.
 */
#include "player/LastPositions.h"

#include "core/RegistryKey.h"
#include "core/Settings.h"

#include <climits>
#include <cwchar>

namespace
{

CString VideosKeyPath()
{
    return CSettings::GetProductKeyPath() + L"\\Videos";
}

} // namespace

void CLastPositions::Save(const CString& mediaName, int position)
{
    if (position <= 0)
        return;
    CString text;
    // 12345 (1/100 s) is stored as "123.45".
    text.Format(L"%.2f", position / 100.0);
    CRegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, VideosKeyPath(), KEY_READ | KEY_WRITE))
        key.SetString(mediaName, text);
}

bool CLastPositions::Read(const CString& mediaName, CString& text)
{
    CRegistryKey key;
    return key.Open(HKEY_CURRENT_USER, VideosKeyPath(), KEY_READ) && key.QueryString(mediaName, text, kMaxRegistryText);
}

bool CLastPositions::HasPosition(const CString& mediaName)
{
    CString text;
    // Text that does not start with a number parses as 0 and counts as no position.
    return Read(mediaName, text) && std::wcstod(text, nullptr) > 0;
}

int CLastPositions::GetJumpPosition(const CString& mediaName)
{
    CString text;
    if (!Read(mediaName, text))
        return 0;
    // Whole seconds only: "0.50" allows the jump command, but jumps nowhere.
    const long long seconds = std::wcstoll(text, nullptr, 10);
    // The upper bound keeps the multiplication by 100 within int.
    if (seconds <= 0 || seconds > INT_MAX / 100)
        return 0;
    return static_cast<int>(seconds) * 100;
}
