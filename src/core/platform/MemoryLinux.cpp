#include "core/platform/Memory.hpp"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace tq520 {

void prepare_heap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096;
  // Large blocks otherwise get mappings of their own, which are touched afresh and
  // returned at each free; and the heap would give back its freed top at once.
  static std::once_flag settings;
  std::call_once(settings, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  });
  if (bytes < 16 * kPage) return;
  bytes = bytes > (std::size_t{1} << 30) ? std::size_t{1} << 30 : bytes;
  void* block = std::malloc(bytes);
  if (!block) return;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (end > start) {
    void* const first = reinterpret_cast<void*>(start);
    // Each call may fail on an older system (huge pages not offered, or no population
    // at once); the pages are then made on first use, as without this call.
    (void)madvise(first, end - start, MADV_HUGEPAGE);
    (void)madvise(first, end - start, MADV_POPULATE_WRITE);
  }
  // Freed at the top of the heap, the block stays there, ready, for what comes next.
  std::free(block);
#else
  (void)bytes;
#endif
}

}  // namespace tq520
