#pragma once

// What the tests ask of the program's pool of image memory (framework/imagememory.h), which the program
// itself never needs.

namespace quorvel::fw {

// Lets go of the memory held for images that are not in use (images in use keep theirs), so that a test
// starts from an empty pool.
void releaseKeptImageMemory();

} // namespace quorvel::fw
