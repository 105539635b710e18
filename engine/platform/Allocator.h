#pragma once

namespace eng {

// Sets the C allocator up for a process whose memory is mostly large picture buffers, decoded on several
// threads: buffers of 128 KiB and more always get pages of their own, given back to the system when
// freed (glibc would otherwise raise that threshold to the largest buffer freed so far and keep later
// ones in its heaps), and every thread allocates from one heap (a decoding thread's own heap keeps what
// its decoder freed). Call once, first thing in main. Does nothing where the allocator is not glibc's.
void tuneAllocatorForPictures();

}  // namespace eng
