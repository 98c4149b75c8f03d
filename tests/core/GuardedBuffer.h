/*
 * Test buffer whose elements end right at an inaccessible page, so touching one element past the
 * end faults. The constructor reserves the data pages plus one guard page, marks the guard page
 * no-access and places the data flush against it. The destructor releases the whole reservation at
 * once.
 */
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>

// A buffer whose last byte sits right before an inaccessible page, so that
// reading or writing one element past its end faults at once.
template <typename T> class CGuardedBuffer
{
public:
    explicit CGuardedBuffer(size_t count)
        : m_nCount(count)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t bytes = count * sizeof(T);
        // Rounds up: 5000 bytes on 4096-byte pages need 2 data pages, so the data starts 8192 -
        // 5000 = 3192 bytes into the reservation.
        m_nDataPages = (bytes + page - 1) / page;
        m_pBase = static_cast<BYTE*>(
            VirtualAlloc(nullptr, (m_nDataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(m_pBase + m_nDataPages * page, page, PAGE_NOACCESS, &old);
        m_pData = reinterpret_cast<T*>(m_pBase + m_nDataPages * page - bytes);
    }
    CGuardedBuffer(const void* source, size_t count)
        : CGuardedBuffer(count)
    {
        // With count 0, the data pointer sits on the guard page itself, so nothing may be copied.
        if (count > 0)
            memcpy(m_pData, source, count * sizeof(T));
    }
    ~CGuardedBuffer() { VirtualFree(m_pBase, 0, MEM_RELEASE); }
    CGuardedBuffer(const CGuardedBuffer&) = delete;
    CGuardedBuffer& operator=(const CGuardedBuffer&) = delete;

    T* Data() { return m_pData; }
    size_t Count() const { return m_nCount; }
    T& operator[](size_t i) { return m_pData[i]; }

private:
    size_t m_nCount;
    size_t m_nDataPages = 0;
    BYTE* m_pBase = nullptr;
    T* m_pData = nullptr;
};
