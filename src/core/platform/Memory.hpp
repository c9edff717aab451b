#pragma once
// The working memory of a short process that builds large data at once.
#include <cstddef>

namespace tq520 {

// Makes about `bytes` of the calling thread's heap ready before it is used, in one step
// and in huge pages where the system offers them. Memory a process touches for the first
// time costs a page fault for every 4 KiB: reading a project of some megabytes into
// documents and records touches thousands of pages, and their faults cost more than the
// reading itself. The first call also sets, for the whole process, that the heap serves
// large blocks itself and keeps what is freed instead of giving it back to the system:
// for commands that run once and end. Nothing where the system offers no such means.
void prepare_heap(std::size_t bytes);

// prepare_heap in two halves, so that another thread makes the memory ready while the
// thread that will use it goes on: reserve_heap, on that thread, sets the stretch of its
// heap aside (asking for huge pages) and gives it back at once, so that it is what the
// thread allocates next; populate_heap, on any thread, makes the stretch ready, also
// while the thread already uses it. An empty stretch where the system offers no such means.
struct HeapStretch {
  void* start = nullptr;
  std::size_t size = 0;
};
HeapStretch reserve_heap(std::size_t bytes);
void populate_heap(const HeapStretch& stretch);

}  // namespace tq520
