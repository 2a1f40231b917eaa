#pragma once

// The heap, set for the refresh: every 15 seconds it reads tens of thousands of records and
// lets the previous ones go. The programs allocate through mimalloc (docs/benchmarks.md: "Heap"), which
// by default hands freed memory back to the system half a second after it lies free; glibc,
// where it is the heap (the sanitized tests), as soon as a few hundred kilobytes lie free at
// the top of a heap, and it maps every block of 128 KB or more afresh. Either way each refresh
// would fault all of its memory in again. Here freed memory stays for the next refresh, and
// releaseIdle() hands it back once refreshes stop for a while. Call forRefreshes() once,
// early (the app's entry, a benchmark).
namespace HeapTuning {

void forRefreshes();
// Hands the heap's free memory back to the system (refreshes have stopped for a while).
void releaseIdle();

} // namespace HeapTuning
