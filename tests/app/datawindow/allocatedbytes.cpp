#include "allocatedbytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Under AddressSanitizer the sanitizer's own operator new stays: replacing it would pair its allocations with
// another deallocation. Nothing is counted there.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QUORVEL_COUNT_ALLOCATIONS
#define QUORVEL_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<int> counting{0};
std::atomic<std::size_t> counted{0};

} // namespace

#if QUORVEL_COUNT_ALLOCATIONS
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
#endif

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

bool AllocatedBytes::counts()
{
    return QUORVEL_COUNT_ALLOCATIONS != 0;
}

} // namespace quorvel::test
