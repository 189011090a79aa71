#include "allocatedbytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> counting{0};
std::atomic<std::size_t> counted{0};

} // namespace

// The replaced global allocation: malloc and free, with the request counted while an AllocatedBytes lives.
void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed) > 0)
        counted.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace quorvel::test {

AllocatedBytes::AllocatedBytes()
{
    counted.store(0);
    counting.fetch_add(1);
}

AllocatedBytes::~AllocatedBytes()
{
    counting.fetch_sub(1);
}

std::size_t AllocatedBytes::bytes() const
{
    return counted.load();
}

} // namespace quorvel::test
