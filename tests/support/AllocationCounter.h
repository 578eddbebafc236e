#pragma once

#include <cstddef>

namespace vf::test
{
/** Counts heap allocations made on the calling thread while an instance is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    size_t count() const noexcept;

private:
    size_t startCount;
};
} // namespace vf::test
