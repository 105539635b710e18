#pragma once
#include <cstddef>

namespace eng {

// Gives the pages of freed memory back to the system. A picture's pixels freed once a window's renderer
// holds its own copy (up to 16 MB) leave a hole in malloc's heaps that stays resident, and is counted as
// the process's, until something reuses it; after a large free this returns it at once. Nothing on C
// libraries that cannot.
void returnFreedMemory();

// From now on every block of `bytes` or more gets a mapping of its own, handed back to the system the
// moment it is freed, and the heaps keep at most `keptAtTop` bytes freed at their top for what comes
// next. glibc otherwise moves both bounds up as large blocks are freed (to 16 and 32 MB once the
// background's copy is): every later picture, and every renderer copy of one, lands in the heaps, where
// the holes pictures of changing sizes leave (the store's, the background's copy at each screen's size)
// stay resident, some 15 MB of a window's peak. Nothing on C libraries without the settings.
void mapLargeBlocksApart(std::size_t bytes, std::size_t keptAtTop);

}  // namespace eng
