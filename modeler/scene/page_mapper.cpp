#include "scene/page_mapper.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace {

// Below this much, faults cost too little to be worth a thread.
constexpr size_t kWorthMapping = size_t{16} << 20;

}  // namespace

void PageMapper::start(std::vector<Range> ranges) {
  stop();
  size_t total = 0;
  for (const Range &range : ranges) total += range.bytes;
  if (total < kWorthMapping) return;
  stopping_ = false;
  slicesFilled_ = 0;
  try {
    thread_ = std::thread([this, ranges = std::move(ranges)] { mapAll(ranges); });
  } catch (const std::system_error &) {
    // No thread to be had: the writer maps its own pages as it goes.
  }
}

void PageMapper::reached(size_t done, size_t total) {
  if (total == 0) return;
  const auto slices = static_cast<uint32_t>(std::min<size_t>(done, total) * kSlices / total);
  if (slices <= slicesFilled_.load(std::memory_order_relaxed)) return;
  slicesFilled_.store(slices);
  slicesFilled_.notify_one();
}

void PageMapper::stop() {
  stopping_ = true;
  slicesFilled_.store(kSlices);
  slicesFilled_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PageMapper::mapAll(const std::vector<Range> &ranges) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  for (uint32_t slice = 0; slice < kSlices; ++slice) {
    // Waits until the writer is within reach of the slice.
    for (uint32_t filled = slicesFilled_.load(); filled + kSlicesAhead < slice && !stopping_;
         filled = slicesFilled_.load()) {
      slicesFilled_.wait(filled);
    }
    for (const Range &range : ranges) {
      if (stopping_) return;
      const auto begin = reinterpret_cast<uintptr_t>(range.begin);
      const uintptr_t from = begin + range.bytes * slice / kSlices;
      const uintptr_t to = begin + range.bytes * (slice + 1) / kSlices;
      // The request takes whole pages; the part pages at the ends are the writer's.
      const uintptr_t first = (from + page - 1) & ~(page - 1), last = to & ~(page - 1);
      if (last <= first) continue;
      // A system without the request refuses it; the writer then maps its own pages.
      if (::madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE) != 0) return;
    }
  }
}
