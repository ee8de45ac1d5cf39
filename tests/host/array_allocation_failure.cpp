#include "array_allocation_failure.h"

#include <new>

namespace {
bool gFailNext = false;
}  // namespace

void failNextNothrowArrayAllocation() { gFailNext = true; }

// Replaces the library's non-throwing array allocation for the whole test
// program; it forwards to the throwing one so that delete[] stays its match.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  if (gFailNext) {
    gFailNext = false;
    return nullptr;
  }
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
