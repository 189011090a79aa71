#include "framework/imagememory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quorvel::fw {

namespace {

struct Block {
    unsigned char* data = nullptr;
    std::size_t capacity = 0;
};

// Memory written for the first time costs far more than memory written again (every page is
// faulted in), and the window's images are several MB each. Freed blocks stay here, the largest
// first kept, up to a few window images.
constexpr std::size_t kMaxKeptBlocks = 6;
constexpr std::size_t kMaxKeptBytes = std::size_t{128} << 20;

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
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        const auto at = std::lower_bound(p.free.begin(), p.free.end(), bytes,
                                         [](const Block& b, std::size_t c) { return b.capacity < c; });
        if (at != p.free.end()) {
            const Block b = *at;
            p.free.erase(at);
            return b;
        }
    }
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

namespace {

// The largest block the heap gives out rather than the system (the most glibc allows).
constexpr std::size_t kHeapBlockLimit = std::size_t{32} << 20;

// The pages this thread has met for the first time so far (0 where the system does not count them
// by thread: each turn then writes the whole block).
long pageFaultsSoFar()
{
#ifdef RUSAGE_THREAD
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
#else
    return 0;
#endif
}

// The idle writing of heap memory: a block of `bytes` is taken, written from `done` on until a few
// dozen pages were new, and given back in the same turn, so nothing is held while the window
// system or a canvas may need the memory. The heap hands the same block out again next turn.
struct HeapPreparation {
    QPointer<QTimer> timer;
    std::size_t bytes = 0;
    std::size_t done = 0;
    const void* block = nullptr;
};

HeapPreparation& preparation()
{
    static HeapPreparation p;
    return p;
}

void prepareSomeHeap()
{
    constexpr std::size_t kPage = 4096;
    constexpr long kNewPagesPerTurn = 48; // well under a millisecond of faults
    HeapPreparation& p = preparation();
    auto* block = static_cast<unsigned char*>(std::malloc(p.bytes));
    if (block == nullptr) {
        p.timer->stop();
        return;
    }
    if (block != p.block)
        p.done = 0;
    p.block = block;
    const long faults = pageFaultsSoFar();
    while (p.done < p.bytes) {
        const std::size_t end = std::min(p.bytes, p.done + 16 * kPage);
        for (std::size_t at = p.done; at < end; at += kPage)
            static_cast<volatile unsigned char*>(block)[at] = 0;
        p.done = end;
        if (pageFaultsSoFar() - faults >= kNewPagesPerTurn)
            break;
    }
    std::free(block);
    if (p.done >= p.bytes)
        p.timer->stop();
}

} // namespace

void keepImageMemoryInHeap()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit));
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

void prepareHeapForWindow(int width, int height)
{
    if (width <= 0 || height <= 0 || QCoreApplication::instance() == nullptr)
        return;
    // Two 32-bit images an eighth larger each way: the window system's new one while the old is
    // still held, and a canvas picture that outgrows its memory.
    const auto w = static_cast<std::size_t>(width) + static_cast<std::size_t>(width) / 8;
    const auto h = static_cast<std::size_t>(height) + static_cast<std::size_t>(height) / 8;
    const std::size_t bytes = std::min(2 * 4 * w * h, kHeapBlockLimit - kHeapBlockLimit / 16);
    HeapPreparation& p = preparation();
    if (!p.timer) {
        p.timer = new QTimer(QCoreApplication::instance());
        p.timer->setInterval(0);
        QObject::connect(p.timer, &QTimer::timeout, [] { prepareSomeHeap(); });
    }
    // A pass over memory already written takes one quick turn; each resize checks again.
    if (p.timer->isActive() && bytes <= p.bytes)
        return;
    p.bytes = std::max(bytes, p.timer->isActive() ? p.bytes : std::size_t{0});
    p.done = 0;
    p.timer->start();
}

std::size_t reusableImageBytesKept()
{
    Pool& p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    return keptBytes(p.free);
}

} // namespace quorvel::fw
