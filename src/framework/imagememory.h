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

} // namespace quorvel::fw
