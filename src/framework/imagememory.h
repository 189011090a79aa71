#pragma once

// Images the size of a window, drawn anew at every resize: their memory is kept when they are
// freed and handed out again, with some room for a larger window.
//
//   QImage pic = fw::reusableImage(width(), height(), QImage::Format_ARGB32_Premultiplied);
//
// The memory comes back when the last copy of the image is gone. A null image means no memory.

#include <QImage>

#include <cstddef>

namespace quorvel::fw {

QImage reusableImage(int width, int height, QImage::Format format);

// Makes the pages of a range of the program's memory resident in one call where the system can,
// instead of a page fault at the first write of each (for an image the size of a window, tens of
// milliseconds on a virtual machine). The contents are left as they are.
void makeResident(const void* data, std::size_t bytes);

// The bytes held for images that are not in use (the benchmarks report them).
std::size_t reusableImageBytesKept();

} // namespace quorvel::fw
