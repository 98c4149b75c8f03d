/*
 * Answers questions about the running program: whether it runs as a native 64-bit process, and the
 * platform suffix and application name that follow from that. It also reads the product version
 * from a program file's version resource. The 64-bit test runs once and its answer is cached.
 * Because the name and suffix derive from it, every registry path built from the application name
 * follows that cached answer.
 */
#include "core/Allgemein.h"

#include <vector>

namespace
{

bool QueryNative64BitProcess()
{
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32");
    if (!kernel)
        return false;

    using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto getNativeSystemInfo = reinterpret_cast<GetNativeSystemInfoFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "GetNativeSystemInfo")));
    const auto isWow64Process =
        reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
    // Without GetNativeSystemInfo the machine's real architecture is unknown, so the process
    // counts as not native 64-bit.
    if (!getNativeSystemInfo)
        return false;

    SYSTEM_INFO info = {};
    getNativeSystemInfo(&info);
    // Any architecture other than AMD64 answers false, whatever the process itself is.
    if (info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_AMD64)
        return false;

    // Without the emulation test the process has to count as emulated.
    BOOL emulated = TRUE;
    if (isWow64Process && !isWow64Process(::GetCurrentProcess(), &emulated))
        emulated = TRUE;
    return !emulated;
}

} // namespace

bool CAllgemein::IsNative64BitProcess()
{
    // A function-local static, so the kernel32 lookups run only on the first call of the process.
    static const bool native64 = QueryNative64BitProcess();
    return native64;
}

CString CAllgemein::GetPlatformSuffix()
{
    return IsNative64BitProcess() ? L"X64" : L"";
}

CString CAllgemein::GetAppName()
{
    return CString(L"Lumetra") + GetPlatformSuffix();
}

CString CAllgemein::GetProductVersion()
{
    CString version;
    GetFileProductVersion(GetModulePath(), version);
    // The alpha sign is appended even when no version was found; the result is then the sign
    // alone.
    return version + CString(L'\x03B1');
}

bool CAllgemein::GetFileProductVersion(const CString& path, CString& version)
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(path, 0, size, block.data()))
        return false;

    void* value = nullptr;
    UINT length = 0;
    // Only this one fixed language block is read; a file whose version strings sit under another
    // block yields false.
    if (!::VerQueryValueW(block.data(), L"\\StringFileInfo\\040704b0\\ProductVersion", &value, &length) || !value ||
        length == 0)
        return false;

    const auto* text = static_cast<const wchar_t*>(value);
    version = CString(text, static_cast<int>(wcsnlen(text, length)));
    version.Replace(L',', L'.');
    version.Remove(L' ');
    return true;
}
