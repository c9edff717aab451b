#include "core/platform/Memory.hpp"

namespace tq520 {

// Not done on Windows, where no measurement has asked for it: pages are made on first use.
void prepare_heap(std::size_t) {}
HeapStretch reserve_heap(std::size_t) { return {}; }
void populate_heap(const HeapStretch&) {}

}  // namespace tq520
