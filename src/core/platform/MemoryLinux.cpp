#include "core/platform/Memory.hpp"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace tq520 {

HeapStretch reserve_heap(std::size_t bytes) {
  HeapStretch stretch;
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096;
  // Large blocks otherwise get mappings of their own, which are touched afresh and
  // returned at each free; and the heap would give back its freed top at once.
  static std::once_flag settings;
  std::call_once(settings, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  });
  if (bytes < 16 * kPage) return stretch;
  bytes = bytes > (std::size_t{1} << 30) ? std::size_t{1} << 30 : bytes;
  void* block = std::malloc(bytes);
  if (!block) return stretch;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (end > start) {
    stretch.start = reinterpret_cast<void*>(start);
    stretch.size = end - start;
    // May fail on an older system (no huge pages offered): the pages are then small.
    (void)madvise(stretch.start, stretch.size, MADV_HUGEPAGE);
  }
  // Freed at the top of the heap, the block stays there (the heap keeps its freed top),
  // for what the thread allocates next.
  std::free(block);
#else
  (void)bytes;
#endif
  return stretch;
}

void populate_heap(const HeapStretch& stretch) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  // Makes every page present and writable without changing what it holds; may fail on
  // an older system, and the pages are then made on first use, as without this call.
  if (stretch.size > 0) (void)madvise(stretch.start, stretch.size, MADV_POPULATE_WRITE);
#else
  (void)stretch;
#endif
}

void prepare_heap(std::size_t bytes) { populate_heap(reserve_heap(bytes)); }

}  // namespace tq520
