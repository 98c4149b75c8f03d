#pragma once

#include <windows.h>
#include <dlgs.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Drives the next dialog box that the user-interface thread shows (a file
// dialog, a message box, the streaming dialog) from a thread of its own, as a
// user would: it waits for the box, acts on it and leaves the window's modal
// loop to end it. The calling thread must run the dialog meanwhile.
class CommonDialogDriver
{
public:
    using Action = std::function<void(HWND hDialog)>;

    explicit CommonDialogDriver(std::vector<HWND> ignored = {})
        : m_ignored(std::move(ignored))
    {
    }
    ~CommonDialogDriver() { Join(); }

    // Starts waiting for the next dialog box of this thread.
    void Start(Action action) { Start(std::vector<Action>{std::move(action)}); }

    // Acts on the next dialog boxes in turn, one action each.
    void Start(std::vector<Action> actions)
    {
        Join();
        m_nActed = 0;
        m_texts.clear();
        const DWORD uiThread = ::GetCurrentThreadId();
        m_thread = std::thread([this, uiThread, actions] {
            std::vector<HWND> handled;
            for (const Action& action : actions)
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                HWND hDialog = nullptr;
                while (!hDialog && std::chrono::steady_clock::now() < deadline)
                {
                    hDialog = FindDialog(uiThread, handled);
                    if (!hDialog)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (!hDialog)
                    return;
                handled.push_back(hDialog);
                m_texts.push_back(TextOf(hDialog));
                action(hDialog);
                ++m_nActed;
            }
        });
    }

    // The number of dialog boxes that came and were acted on.
    int Join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_nActed;
    }

    // Title and static texts of each dialog box acted on.
    const std::vector<std::wstring>& Texts() const { return m_texts; }

    // The file dialog's name field: its combo box, or its edit on the
    // older layout.
    static HWND NameField(HWND hDialog)
    {
        if (HWND hCombo = ::GetDlgItem(hDialog, cmb13))
            return hCombo;
        return ::GetDlgItem(hDialog, edt1);
    }

    static void Click(HWND hDialog, int nId)
    {
        ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, nId)));
    }

    // Types text into the name field and presses OK.
    static void EnterName(HWND hDialog, const std::wstring& text)
    {
        ::SendMessageW(NameField(hDialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Click(hDialog, IDOK);
    }

    // Goes into a folder first, then chooses the names typed in the name
    // field (quoted for several).
    static Action ChooseIn(const std::wstring& folder, const std::wstring& names)
    {
        return [folder, names](HWND hDialog) {
            EnterName(hDialog, folder);
            WaitForFolder(hDialog, folder);
            EnterName(hDialog, names);
        };
    }

    static Action Cancel()
    {
        return [](HWND hDialog) { Click(hDialog, IDCANCEL); };
    }

    static Action PressOk()
    {
        return [](HWND hDialog) { Click(hDialog, IDOK); };
    }

private:
    static void WaitForFolder(HWND hDialog, const std::wstring& folder)
    {
        for (int n = 0; n < 100; ++n)
        {
            wchar_t current[MAX_PATH] = {};
            ::SendMessageW(hDialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(current));
            if (lstrcmpiW(current, folder.c_str()) == 0 ||
                (folder.size() > 1 && folder.back() == L'\\' &&
                 lstrcmpiW(current, folder.substr(0, folder.size() - 1).c_str()) == 0))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    HWND FindDialog(DWORD uiThread, const std::vector<HWND>& handled) const
    {
        struct Search
        {
            const CommonDialogDriver* self;
            const std::vector<HWND>* handled;
            HWND found;
        } search = {this, &handled, nullptr};
        ::EnumThreadWindows(
            uiThread,
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lParam);
                wchar_t className[16] = {};
                ::GetClassNameW(hWnd, className, 16);
                if (lstrcmpW(className, L"#32770") != 0 || !::IsWindowVisible(hWnd))
                    return TRUE;
                for (const std::vector<HWND>* list : {&s->self->m_ignored, s->handled})
                {
                    for (HWND hIgnored : *list)
                    {
                        if (hIgnored == hWnd)
                            return TRUE;
                    }
                }
                s->found = hWnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static std::wstring TextOf(HWND hDialog)
    {
        std::wstring text;
        wchar_t buffer[1024] = {};
        ::GetWindowTextW(hDialog, buffer, 1024);
        text = buffer;
        for (HWND hChild = ::GetWindow(hDialog, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        {
            wchar_t className[16] = {};
            ::GetClassNameW(hChild, className, 16);
            if (lstrcmpiW(className, L"Static") != 0)
                continue;
            buffer[0] = L'\0';
            ::GetWindowTextW(hChild, buffer, 1024);
            text += L"\n";
            text += buffer;
        }
        return text;
    }

    std::vector<HWND> m_ignored;
    std::thread m_thread;
    std::atomic<int> m_nActed{0};
    std::vector<std::wstring> m_texts;
};
