#pragma once

namespace eng {

// Pictures are the process's large buffers (up to 16 MB each), and many are short-lived: a decoded
// picture is given up once a window's renderer holds its own copy. glibc's malloc raises its mmap
// threshold to the size of every large block freed, after which blocks of that size come from its heaps,
// whose pages stay resident after a free. Called first thing in main: every block of 1 MiB or more gets
// a mapping of its own, returned to the system when freed. Nothing on other C libraries.
void keepLargeBlocksMapped();

}  // namespace eng
