#include "providers/HeapTuning.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace HeapTuning {

void forRefreshes()
{
#ifdef __GLIBC__
    // Blocks up to 32 MB (a 100,000-patient reply) come from the heap and are reused; up to
    // 64 MB may lie free in a heap before it shrinks.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace HeapTuning
