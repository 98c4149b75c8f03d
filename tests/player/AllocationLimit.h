#pragma once

#include <cstddef>

// While one exists, every single allocation of this program's operator new
// above the limit fails with std::bad_alloc, as it does in a process whose
// memory is nearly used up. One at a time.
class CAllocationLimit
{
public:
    explicit CAllocationLimit(size_t nMaxBytes);
    ~CAllocationLimit();
    CAllocationLimit(const CAllocationLimit&) = delete;
    CAllocationLimit& operator=(const CAllocationLimit&) = delete;
};
