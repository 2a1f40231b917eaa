#pragma once

// The C library's heap, set for the refresh: every 15 seconds it reads tens of thousands of
// records and lets the previous ones go. By default glibc hands freed memory back to the
// system as soon as a few hundred kilobytes lie free at the top of a heap, and maps every
// block of 128 KB or more (a reply, a list) afresh, so each refresh would fault all of its
// memory in again. Here freed memory stays for the next refresh; ClinicProvider hands it
// back once refreshes stop for a while. Call once, early (the app's entry, a benchmark).
namespace HeapTuning {

void forRefreshes();

} // namespace HeapTuning
