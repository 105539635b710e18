#pragma once
#include <cstddef>

namespace eng {

// Gives the pages of freed memory back to the system. A picture's pixels freed once a window's renderer
// holds its own copy (up to 16 MB) leave a hole in malloc's heaps that stays resident, and is counted as
// the process's, until something reuses it; after a large free this returns it at once. Nothing on C
// libraries that cannot.
void returnFreedMemory();

}  // namespace eng
