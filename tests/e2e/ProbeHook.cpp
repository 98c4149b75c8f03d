// Loaded into the player by the probe's window hook: menus belong to their
// process under Wine, so the state of a menu item can only be read from
// inside. The probe sends the registered message with the command id; the
// hook answers through a named file mapping the probe has made. The state is
// read as the user sees it: the window first hears WM_MENUSELECT for every
// sub-menu on the way from the menu bar to the item, as when the user opens
// them.
#include <windows.h>

#include <utility>
#include <vector>

namespace
{

const wchar_t* const kQueryMessage = L"LumetraProbeMenuState";
const wchar_t* const kAnswerMapping = L"Local\\LumetraProbeMenuAnswer";

void WriteAnswer(UINT nState)
{
    const HANDLE hMapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kAnswerMapping);
    if (!hMapping)
        return;
    if (void* pView = MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, sizeof(UINT)))
    {
        *static_cast<volatile UINT*>(pView) = nState;
        UnmapViewOfFile(pView);
    }
    CloseHandle(hMapping);
}

// The sub-menu items leading from hMenu to the command, outermost first.
bool FindPath(HMENU hMenu, UINT nCommand, std::vector<std::pair<HMENU, int>>& path)
{
    const int nCount = GetMenuItemCount(hMenu);
    for (int nPos = 0; nPos < nCount; ++nPos)
    {
        if (const HMENU hSub = GetSubMenu(hMenu, nPos))
        {
            path.emplace_back(hMenu, nPos);
            if (FindPath(hSub, nCommand, path))
                return true;
            path.pop_back();
        }
        else if (GetMenuItemID(hMenu, nPos) == nCommand)
        {
            return true;
        }
    }
    return false;
}

UINT MenuStateAsOpened(HWND hWnd, UINT nCommand)
{
    const HMENU hBar = GetMenu(hWnd);
    std::vector<std::pair<HMENU, int>> path;
    if (hBar && FindPath(hBar, nCommand, path))
    {
        for (const auto& step : path)
            SendMessageW(hWnd, WM_MENUSELECT, MAKEWPARAM(step.second, MF_POPUP | MF_HILITE),
                         reinterpret_cast<LPARAM>(step.first));
    }
    return GetMenuState(hBar, nCommand, MF_BYCOMMAND);
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeCallWndProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    static const UINT s_nQuery = RegisterWindowMessageW(kQueryMessage);
    if (nCode == HC_ACTION)
    {
        const auto* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (pMessage->message == s_nQuery)
            WriteAnswer(MenuStateAsOpened(pMessage->hwnd, static_cast<UINT>(pMessage->wParam)));
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
