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

}  // namespace tq520
