// A prepared heap: what the thread allocates next is there without a fault per page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/platform/Memory.hpp"

#if defined(__linux__) && defined(__GLIBC__)
#include <sys/resource.h>
#endif

namespace {

#if defined(__linux__) && defined(__GLIBC__)
// The page faults of a fresh thread that, after prepare(), allocates and fills 4 MiB.
long faults_of_filling(void (*prepare)()) {
  long faults = 0;
  std::thread([&] {
    prepare();
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    constexpr std::size_t kBytes = 4 << 20;
    char* block = static_cast<char*>(std::malloc(kBytes));
    ASSERT_NE(block, nullptr);
    // Written through volatile, so that the compiler keeps every page's write.
    for (std::size_t i = 0; i < kBytes; i += 4096) static_cast<volatile char*>(block)[i] = 1;
    getrusage(RUSAGE_THREAD, &after);
    std::free(block);
    faults = after.ru_minflt - before.ru_minflt;
  }).join();
  return faults;
}
#endif

TEST(PrepareHeap, WhatTheThreadAllocatesNextIsReadyWithoutAFaultPerPage) {
#if defined(__linux__) && defined(__GLIBC__)
  // Unprepared (run first, while the heap has its usual settings): about one fault for
  // each of the 1024 pages.
  EXPECT_GT(faults_of_filling([] {}), 500);
  EXPECT_LT(faults_of_filling([] { tq520::prepare_heap(8 << 20); }), 64);
  // Set aside by the thread itself and made ready by another.
  EXPECT_LT(faults_of_filling([] {
              const tq520::HeapStretch stretch = tq520::reserve_heap(8 << 20);
              std::thread([stretch] { tq520::populate_heap(stretch); }).join();
            }),
            64);
#else
  GTEST_SKIP() << "the heap is prepared on Linux only";
#endif
}

}  // namespace
