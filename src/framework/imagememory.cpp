#include "framework/imagememory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace quorvel::fw {

namespace {

struct Block {
    unsigned char* data = nullptr;
    std::size_t capacity = 0;
};

// Memory written for the first time costs far more than memory written again (every page is
// faulted in), and the window's images are several MB each. Freed blocks stay here, the largest
// first kept, up to a few window images. A block more than twice what an image needs is not used
// for it but let go: all of it has been written, and would stay with the program as long as the
// small image lives.
constexpr std::size_t kMaxKeptBlocks = 6;
constexpr std::size_t kMaxKeptBytes = std::size_t{128} << 20;
constexpr std::size_t kMostRoomPerByte = 2;

struct Pool {
    std::mutex mutex;
    std::vector<Block> free; // by capacity, smallest first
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
        n += b.capacity;
    return n;
}

void giveBack(void* info)
{
    auto* block = static_cast<Block*>(info);
    Pool& p = pool();
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        const auto at = std::lower_bound(p.free.begin(), p.free.end(), block->capacity,
                                         [](const Block& b, std::size_t c) { return b.capacity < c; });
        p.free.insert(at, *block);
        while (!p.free.empty() && (p.free.size() > kMaxKeptBlocks || keptBytes(p.free) > kMaxKeptBytes)) {
            delete[] p.free.front().data;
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
        // Blocks far larger than this image are let go: the window they served has shrunk.
        const auto large = std::upper_bound(p.free.begin(), p.free.end(), kMostRoomPerByte * bytes,
                                            [](std::size_t c, const Block& b) { return c < b.capacity; });
        tooLarge.assign(large, p.free.end());
        p.free.erase(large, p.free.end());
        const auto fits = std::lower_bound(p.free.begin(), p.free.end(), bytes,
                                           [](const Block& b, std::size_t c) { return b.capacity < c; });
        if (fits != p.free.end()) {
            taken = *fits;
            p.free.erase(fits);
        }
    }
    for (const Block& f : tooLarge)
        delete[] f.data;
    if (taken.data)
        return taken;
    // A new block has room for a window an eighth larger each way; the part not yet used costs
    // nothing until it is written.
    const std::size_t room = bytes + bytes / 4 + bytes / 64;
    Block b;
    b.data = new (std::nothrow) unsigned char[room];
    b.capacity = b.data ? room : 0;
    if (!b.data) {
        b.data = new (std::nothrow) unsigned char[bytes];
        b.capacity = b.data ? bytes : 0;
    }
    return b;
}

} // namespace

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

} // namespace quorvel::fw
