#include "memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orva {

void KeepLargeBlocksForReuse() {
#if defined(__GLIBC__)
  // A 1920 x 1080 backing image is 8 MB: blocks up to 32 MB come from the heap,
  // and its free top is given back only beyond 64 MB, so a run's memory stays
  // bounded (the window's peak is about 150 MB) while a drag reuses the same
  // pages. Both are needed: either alone still maps fresh pages each step.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace orva
