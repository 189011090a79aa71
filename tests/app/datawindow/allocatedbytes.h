#pragma once

#include <cstddef>

namespace quorvel::test {

// Counts the bytes requested from operator new, in every thread, while one of these lives: what a piece of
// work allocates, whatever it frees again before it ends. This test binary replaces the global operator
// new and delete for it (allocatedbytes.cpp).
class AllocatedBytes {
  public:
    AllocatedBytes();
    ~AllocatedBytes();
    AllocatedBytes(const AllocatedBytes&) = delete;
    AllocatedBytes& operator=(const AllocatedBytes&) = delete;

    std::size_t bytes() const;
    // False in a build under AddressSanitizer, which keeps its own operator new: bytes() stays 0.
    static bool counts();
};

} // namespace quorvel::test
