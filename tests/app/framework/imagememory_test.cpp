// Window-sized images hand their memory on: an image made after one was freed, of the same size or
// larger (a window dragged larger), is drawn in the memory the freed one used, and what is kept
// stays bounded.
#include "framework/imagememory.h"
#include "support/imagepool.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace quorvel;

namespace {

const QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Each case starts from an empty pool: what an earlier test freed would otherwise serve its images.
class ReusableImageTest : public testing::Test {
  protected:
    void SetUp() override { fw::releaseKeptImageMemory(); }
};

TEST_F(ReusableImageTest, FreedMemoryServesTheNextImageOfAboutItsSize)
{
    const uchar* used = nullptr;
    {
        QImage a = fw::reusableImage(800, 600, kFormat);
        ASSERT_FALSE(a.isNull());
        a.fill(Qt::red);
        used = a.constBits();
    }
    // A window grown by a few pixels each way, shrunk again, and grown to half as large again.
    for (const QSize size : {QSize(810, 612), QSize(790, 590), QSize(800, 600), QSize(1200, 900)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage b = fw::reusableImage(size.width(), size.height(), kFormat);
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(b.constBits(), used);
        EXPECT_EQ(b.format(), kFormat);
        EXPECT_EQ(b.bytesPerLine(), 4 * size.width());
        // Drawn on like any image, and copies are copies.
        b.fill(Qt::blue);
        QImage copy = b;
        copy.setPixelColor(0, 0, Qt::green);
        EXPECT_EQ(b.pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::green));
    }
}

TEST_F(ReusableImageTest, MemoryComesBackOnlyWhenTheLastCopyIsGone)
{
    QImage a = fw::reusableImage(640, 480, kFormat);
    const uchar* used = a.constBits();
    QImage held = a; // shares the memory
    a = QImage();
    QImage other = fw::reusableImage(640, 480, kFormat);
    const uchar* otherUsed = other.constBits();
    EXPECT_NE(otherUsed, used);
    EXPECT_EQ(held.constBits(), used);
    held = QImage();
    other = QImage();
    const QImage again = fw::reusableImage(640, 480, kFormat);
    EXPECT_TRUE(again.constBits() == used || again.constBits() == otherUsed);
}

// The bytes of a range that are in memory (none where nothing is mapped).
std::size_t residentBytes(const uchar* data, std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = at / page * page;
    const std::size_t pages = (bytes + (at - start) + page - 1) / page;
    std::vector<unsigned char> in(pages);
    if (mincore(reinterpret_cast<void*>(start), pages * page, in.data()) != 0)
        return 0;
    return page * static_cast<std::size_t>(
                      std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

TEST_F(ReusableImageTest, AWindowShrunkFarGivesItsLargeMemoryBack)
{
    // A canvas's three pictures at 1500 x 925, then at 500 x 350: of all the large ones wrote, no
    // more stays in memory than the small ones need with some room, in use or kept.
    const std::size_t largeBytes = std::size_t{4} * 1500 * 925;
    const std::size_t smallBytes = std::size_t{4} * 500 * 350;
    std::vector<const uchar*> large;
    {
        std::vector<QImage> images;
        for (int k = 0; k < 3; ++k) {
            images.push_back(fw::reusableImage(1500, 925, kFormat));
            images.back().fill(Qt::white);
            large.push_back(images.back().constBits());
        }
    }
    std::vector<QImage> small;
    for (int k = 0; k < 3; ++k) {
        small.push_back(fw::reusableImage(500, 350, kFormat));
        ASSERT_FALSE(small.back().isNull());
        small.back().fill(Qt::red);
    }
    std::size_t resident = 0;
    for (const uchar* l : large)
        resident += residentBytes(l, largeBytes);
    EXPECT_LE(resident, 3 * 2 * smallBytes);
    EXPECT_LE(fw::reusableImageBytesKept(), 2 * 2 * smallBytes);
    small.clear();
    EXPECT_LE(fw::reusableImageBytesKept(), 3 * 2 * smallBytes);
}

TEST_F(ReusableImageTest, KeptMemoryIsBoundedAndSizesOutOfReachGiveNullImages)
{
    {
        std::vector<QImage> many;
        for (int k = 0; k < 12; ++k)
            many.push_back(fw::reusableImage(1000 + 300 * k, 1000, kFormat));
    }
    EXPECT_LE(fw::reusableImageBytesKept(), std::size_t{128} << 20);
    EXPECT_GT(fw::reusableImageBytesKept(), 0u);

    EXPECT_TRUE(fw::reusableImage(0, 100, kFormat).isNull());
    EXPECT_TRUE(fw::reusableImage(100, -1, kFormat).isNull());
    EXPECT_TRUE(fw::reusableImage(100, 100, QImage::Format_Invalid).isNull());
    EXPECT_TRUE(fw::reusableImage(2000000000, 2000000000, kFormat).isNull());
}

} // namespace
