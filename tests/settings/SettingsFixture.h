#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/LanguageTables.h"
#include "core/Settings.h"
#include "platform/framework/MessageLoop.h"
#include "resources/resource.h"
#include "settings/DisplayModes.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsPages.h"

#include <memory>

// A display system with the devices and modes a test lists.
class FakeDisplay : public IDisplaySystem
{
public:
    struct Device
    {
        std::wstring name;
        std::wstring adapter;
        DWORD flags;
        DEVMODEW current;
        std::vector<DEVMODEW> modes;
    };

    static DEVMODEW Mode(DWORD width, DWORD height, DWORD bits = 32, DWORD frequency = 60, DWORD flags = 0)
    {
        DEVMODEW mode = {};
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        mode.dmBitsPerPel = bits;
        mode.dmDisplayFrequency = frequency;
        mode.dmDisplayFlags = flags;
        return mode;
    }

    bool GetDevice(DWORD nDevice, DISPLAY_DEVICEW& device) override
    {
        if (nDevice >= devices.size())
            return false;
        device = {};
        device.cb = sizeof(device);
        lstrcpynW(device.DeviceName, devices[nDevice].name.c_str(), 32);
        lstrcpynW(device.DeviceString, devices[nDevice].adapter.c_str(), 128);
        device.StateFlags = devices[nDevice].flags;
        return true;
    }
    bool GetCurrentMode(const wchar_t* pszDeviceName, DEVMODEW& mode) override
    {
        const Device* device = Find(pszDeviceName);
        if (!device || device->current.dmPelsWidth == 0)
            return false;
        mode = device->current;
        return true;
    }
    bool GetMode(const wchar_t* pszDeviceName, DWORD nMode, DEVMODEW& mode) override
    {
        const Device* device = Find(pszDeviceName);
        if (!device || nMode >= device->modes.size())
            return false;
        mode = device->modes[nMode];
        return true;
    }
    bool GetMonitorDeviceName(HWND, CString& strDeviceName) override
    {
        strDeviceName = monitorOfMainWindow.c_str();
        return !monitorOfMainWindow.empty();
    }

    std::vector<Device> devices;
    std::wstring monitorOfMainWindow;

private:
    // No name: the display the program runs on, the first device here.
    const Device* Find(const wchar_t* pszDeviceName) const
    {
        if (!pszDeviceName)
            return devices.empty() ? nullptr : &devices[0];
        for (const Device& device : devices)
        {
            if (device.name == pszDeviceName)
                return &device;
        }
        return nullptr;
    }
};

inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!PreTranslateQueuedMessage(&msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// A key pressed in a window, routed the way the program's message loop does.
inline void PressKey(HWND hTarget, UINT nVirtualKey)
{
    for (UINT message : {WM_KEYDOWN, WM_KEYUP})
    {
        MSG msg = {};
        msg.hwnd = hTarget;
        msg.message = message;
        msg.wParam = nVirtualKey;
        msg.lParam = message == WM_KEYUP ? 0xC0000001 : 1;
        if (!PreTranslateQueuedMessage(&msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    PumpMessages();
}

// A click on a button, as the button reports it.
inline void ClickButton(HWND hDialog, int nId)
{
    SendMessageW(GetDlgItem(hDialog, nId), BM_CLICK, 0, 0);
    PumpMessages();
}

// Selects a combo box entry the way the user does: the box tells its parent.
inline void ChooseComboEntry(HWND hDialog, int nId, int nIndex)
{
    const HWND hCombo = GetDlgItem(hDialog, nId);
    SendMessageW(hCombo, CB_SETCURSEL, nIndex, 0);
    SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hCombo));
}

inline std::wstring ComboText(HWND hDialog, int nId, int nIndex)
{
    const HWND hCombo = GetDlgItem(hDialog, nId);
    const LRESULT nLength = SendMessageW(hCombo, CB_GETLBTEXTLEN, nIndex, 0);
    if (nLength == CB_ERR)
        return L"<none>";
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    SendMessageW(hCombo, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(nLength));
    return text;
}

inline std::vector<std::wstring> ComboEntries(HWND hDialog, int nId)
{
    std::vector<std::wstring> entries;
    const int nCount = static_cast<int>(SendDlgItemMessageW(hDialog, nId, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < nCount; ++i)
        entries.push_back(ComboText(hDialog, nId, i));
    return entries;
}

inline int ComboSelection(HWND hDialog, int nId)
{
    return static_cast<int>(SendDlgItemMessageW(hDialog, nId, CB_GETCURSEL, 0, 0));
}

inline std::wstring WindowText(HWND hWnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hWnd, text, 512);
    return text;
}

// The rows of a list view: text of the first column, and the check state.
inline std::map<std::wstring, bool> ListRows(HWND hList)
{
    std::map<std::wstring, bool> rows;
    const int nCount = ListView_GetItemCount(hList);
    for (int i = 0; i < nCount; ++i)
    {
        wchar_t text[64] = {};
        ListView_GetItemText(hList, i, 0, text, 64);
        rows[text] = ListView_GetCheckState(hList, i) != FALSE;
    }
    return rows;
}

// A click or double click on a list row, as the list reports it to its parent.
inline void SendListClick(HWND hParent, HWND hList, UINT nCode, int nRow)
{
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = hList;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hList));
    click.hdr.code = nCode;
    click.iItem = nRow;
    SendMessageW(hParent, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

inline int FindListRow(HWND hList, const wchar_t* pszText)
{
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING;
    find.psz = pszText;
    return ListView_FindItem(hList, -1, &find);
}

// Flags of each extension of a settings' file-type list.
inline std::map<std::wstring, int> FileTypes(const CSettings& settings)
{
    std::map<std::wstring, int> types;
    for (const CFileAssocs* entry = settings.m_pFileAssocs; entry; entry = entry->m_pNext)
        types[entry->m_strExtension.GetString()] = entry->m_nFlags;
    return types;
}

// English texts and a working copy with the default file types; the
// settings never touch the registry.
class SettingsFixture : public ::testing::Test
{
protected:
    SettingsFixture()
    {
        language.LoadResource(IDR_LNG_ENGLISH);
        settings.ResetFileAssociationsToDefault();
    }

    CLanguageTables language;
    CSettings settings{0};
};

// The real dialog, created modeless on the test desktop over application
// settings of the test's own; OK and Cancel hide it instead of ending a loop.
class SettingsDialogFixture : public SettingsFixture
{
protected:
    void TearDown() override
    {
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
    }

    void OpenDialog()
    {
        dialog = std::make_unique<CSettingsDialog>(&language, &settings, nullptr);
        dialog->m_seams.pDisplay = &display;
        ASSERT_TRUE(dialog->Create(IDD_SETTINGS_DIALOG));
        dialog->ShowWindow(SW_SHOW);
        PumpMessages();
    }

    HWND Tree() const { return GetDlgItem(dialog->m_hWnd, IDC_TREE_SETTINGS); }
    std::wstring Title() const { return WindowText(GetDlgItem(dialog->m_hWnd, IDC_TXT_CATEGORY)); }
    HWND PageItem(int nId) const { return GetDlgItem(dialog->GetPage()->m_hWnd, nId); }

    void Select(UINT nTemplateId, int nMask = 0)
    {
        TreeView_SelectItem(Tree(), dialog->GetPageItem(nTemplateId, nMask));
        PumpMessages();
    }

    FakeDisplay display;
    std::unique_ptr<CSettingsDialog> dialog;
};
