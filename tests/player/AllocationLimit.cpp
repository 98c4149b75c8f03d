#include "tests/player/AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<size_t> g_nMaxBytes{0}; // 0: no limit

} // namespace

CAllocationLimit::CAllocationLimit(size_t nMaxBytes)
{
    g_nMaxBytes = nMaxBytes;
}

CAllocationLimit::~CAllocationLimit()
{
    g_nMaxBytes = 0;
}

// The runtime's array and nothrow forms come here too; its delete frees.
void* operator new(size_t nBytes)
{
    const size_t nMaxBytes = g_nMaxBytes.load(std::memory_order_relaxed);
    if (nMaxBytes != 0 && nBytes > nMaxBytes)
        throw std::bad_alloc();
    if (void* pMemory = std::malloc(nBytes != 0 ? nBytes : 1))
        return pMemory;
    throw std::bad_alloc();
}
