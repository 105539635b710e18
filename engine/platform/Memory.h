#pragma once
#include <cstddef>

namespace eng {

// Gives the pages of freed memory back to the system. A picture's pixels freed once a window's renderer
// holds its own copy (up to 16 MB) leave a hole in malloc's heaps that stays resident, and is counted as
// the process's, until something reuses it; after a large free this returns it at once. Nothing on C
// libraries that cannot.
void returnFreedMemory();

// From now on every block of `bytes` or more gets a mapping of its own, handed back to the system the
// moment it is freed. glibc otherwise raises that bound to the size of each mapped block freed (up to
// 32 MB): after the first large picture is given up every later picture, and every renderer copy,
// lands in the heaps, where the holes pictures of changing sizes leave (the store's, a puzzle's, the
// background's copy at each screen's size) stay resident, some 20 MB of a window's peak. Nothing on C
// libraries without the setting.
void mapLargeBlocksApart(std::size_t bytes);

}  // namespace eng
