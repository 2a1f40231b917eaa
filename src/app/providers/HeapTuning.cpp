#include "providers/HeapTuning.h"

#include <mimalloc.h>

#include <dlfcn.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace HeapTuning {

namespace {

// mimalloc's own calls, when the program was linked with it (this library is not: the
// sanitized builds keep their own heap).
template <class Fn>
Fn mimalloc(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

void forRefreshes()
{
#ifdef __GLIBC__
    // Blocks up to 32 MB (a 100,000-patient reply) come from the heap and are reused; up to
    // 64 MB may lie free in a heap before it shrinks.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    // Freed memory is kept past the next refresh (15 s).
    if (auto setOption = mimalloc<void (*)(mi_option_t, long)>("mi_option_set")) {
        setOption(mi_option_decommit_delay, 60 * 1000);
        setOption(mi_option_segment_decommit_delay, 60 * 1000);
    }
}

void releaseIdle()
{
    if (auto collect = mimalloc<void (*)(bool)>("mi_collect"))
        collect(true);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace HeapTuning
