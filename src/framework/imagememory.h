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

// The bytes held for images that are not in use, for tests.
std::size_t reusableImageBytesKept();

// Images the window system makes at every resize (the image behind a window) come from the heap
// and go back to it when freed, instead of being handed to the system and taken back page by
// page at the next resize. Made once at start-up, before the first window.
void keepImageMemoryInHeap();

// Makes sure, in idle turns after the present one, that the heap holds memory already written for
// the images of a window of this size and an eighth larger each way (the window system's and a
// canvas's), so that the resizes that follow do not meet new memory. Each idle turn writes only
// a little new memory; memory written before costs next to nothing to check.
void prepareHeapForWindow(int width, int height);

} // namespace quorvel::fw
