#include "framework/imagememory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel::fw {

namespace {

struct Block {
    unsigned char* data = nullptr;
    std::size_t capacity = 0; // what an image may take of it
    std::size_t written = 0;  // the most its images have taken since it was last trimmed
    bool mapped = false;      // reserved by reserve(), else from new[]
};

// Memory written for the first time costs far more than memory written again (every page is
// faulted in), and the window's images are several MB each. Freed blocks stay here, up to a few
// window images, and serve the next image that fits in them. A block whose images have written
// more than twice what the next one needs is trimmed to about its size: what it wrote would
// otherwise stay with the program as long as the small image lives.
constexpr std::size_t kMaxKeptBlocks = 6;
constexpr std::size_t kMaxKeptBytes = std::size_t{128} << 20;
constexpr std::size_t kMostRoomPerByte = 2;

// A block from the heap, all of it counted as written.
Block heapBlock(std::size_t bytes)
{
    Block b;
    b.data = new (std::nothrow) unsigned char[bytes];
    b.capacity = b.data ? bytes : 0;
    b.written = b.capacity;
    return b;
}

#ifdef __linux__
// A window's image grows in place: its block is an address range reserved far beyond the image,
// of which only the part written is memory, so an image a few pixels larger than the freed one
// is drawn in the same pages plus a few new ones instead of in pages all new (a window dragged
// larger makes a new image at every step).
constexpr std::size_t kReserved = std::size_t{64} << 20;
constexpr std::size_t kReserveFrom = std::size_t{256} << 10;

std::size_t pageSize()
{
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

Block allocate(std::size_t bytes)
{
    if (bytes >= kReserveFrom) {
        const std::size_t size = std::max(kReserved, 2 * bytes);
        void* range =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED)
            return Block{static_cast<unsigned char*>(range), size, 0, true};
    }
    return heapBlock(bytes);
}

void release(const Block& b)
{
    if (b.mapped)
        munmap(b.data, b.capacity);
    else
        delete[] b.data;
}

// Gives back the pages past what an image of `bytes` and some room to grow need.
void trim(Block& b, std::size_t bytes)
{
    const std::size_t page = pageSize();
    const std::size_t keep = (bytes + bytes / 4 + page - 1) / page * page;
    if (keep < b.written && madvise(b.data + keep, b.written - keep, MADV_DONTNEED) == 0)
        b.written = keep;
}
#else
Block allocate(std::size_t bytes)
{
    return heapBlock(bytes);
}

void release(const Block& b)
{
    delete[] b.data;
}

void trim(Block&, std::size_t) {}
#endif

struct Pool {
    std::mutex mutex;
    std::vector<Block> free; // the block freed last at the back
};

Pool& pool()
{
    static Pool* p = new Pool; // never destroyed: images may outlive static destruction order
    return *p;
}

std::size_t keptBytes(const std::vector<Block>& blocks)
{
    std::size_t n = 0;
    for (const Block& b : blocks)
        n += b.written;
    return n;
}

void giveBack(void* info)
{
    auto* block = static_cast<Block*>(info);
    Pool& p = pool();
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        p.free.push_back(*block);
        while (!p.free.empty() && (p.free.size() > kMaxKeptBlocks || keptBytes(p.free) > kMaxKeptBytes)) {
            release(p.free.front());
            p.free.erase(p.free.begin());
        }
    }
    delete block;
}

Block takeBlock(std::size_t bytes)
{
    Pool& p = pool();
    std::vector<Block> tooLarge;
    Block taken;
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        // Of the blocks the image fits in, the one that has written the least that still covers
        // it, else the one that has written the most (the fewest pages new to it).
        auto best = p.free.end();
        for (auto it = p.free.begin(); it != p.free.end(); ++it) {
            if (it->capacity < bytes)
                continue;
            if (best == p.free.end()) {
                best = it;
                continue;
            }
            const bool covers = it->written >= bytes, bestCovers = best->written >= bytes;
            if (covers != bestCovers ? covers
                                     : (covers ? it->written < best->written : it->written > best->written))
                best = it;
        }
        if (best != p.free.end()) {
            taken = *best;
            p.free.erase(best);
        }
        // Blocks of new[] far larger than this image are let go: the window they served has shrunk.
        for (auto it = p.free.begin(); it != p.free.end();) {
            if (!it->mapped && it->capacity > kMostRoomPerByte * bytes) {
                tooLarge.push_back(*it);
                it = p.free.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Block& f : tooLarge)
        release(f);
    if (taken.data) {
        if (taken.mapped && taken.written > kMostRoomPerByte * bytes)
            trim(taken, bytes);
        if (taken.written < bytes)
            makeResident(taken.data + taken.written, bytes - taken.written);
        taken.written = std::max(taken.written, bytes);
        return taken;
    }
    Block b = allocate(bytes);
    if (b.mapped) {
        makeResident(b.data, bytes);
        b.written = bytes;
    }
    return b;
}

} // namespace

void makeResident(const void* data, std::size_t bytes)
{
#ifdef __linux__
    // Written by the kernel as the program's own first writes would (Linux 5.14 on; older
    // systems refuse it, and the writes fault the pages in as before).
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    if (data == nullptr || bytes == 0)
        return;
    const std::size_t page = pageSize();
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = at / page * page;
    madvise(reinterpret_cast<void*>(start), bytes + (at - start), MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

QImage reusableImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const std::int64_t line = (static_cast<std::int64_t>(width) * depth + 31) / 32 * 4;
    if (depth <= 0 || line > std::numeric_limits<int>::max() ||
        line * height > std::numeric_limits<std::int64_t>::max() / 2)
        return {};
    const auto bytes = static_cast<std::size_t>(line * height);
    const Block b = takeBlock(bytes);
    if (!b.data)
        return {};
    auto* info = new Block(b);
    QImage img(b.data, width, height, static_cast<qsizetype>(line), format, &giveBack, info);
    if (img.isNull())
        giveBack(info);
    return img;
}

std::size_t reusableImageBytesKept()
{
    Pool& p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    return keptBytes(p.free);
}

// For the tests (declared in their support).
void releaseKeptImageMemory()
{
    Pool& p = pool();
    std::vector<Block> kept;
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        kept.swap(p.free);
    }
    for (const Block& b : kept)
        release(b);
}

} // namespace quorvel::fw
