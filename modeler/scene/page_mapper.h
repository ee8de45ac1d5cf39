// Maps in the pages of memory that is about to be written, on a thread of its
// own: the first write to a fresh page otherwise stops the writing thread
// while the system finds and clears a page, every four kilobytes. Mapping
// leaves the bytes as they are, so the writer may write anywhere at any time;
// it then only finds more of its pages ready. The mapping keeps a short way
// ahead of the writer, who says how far it got, so that room reserved but
// never filled (a build cut short, or fewer blades than foreseen) is never
// taken from the system.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

class PageMapper {
 public:
  struct Range {
    const void *begin = nullptr;
    size_t bytes = 0;
  };

  PageMapper() = default;
  PageMapper(const PageMapper &) = delete;
  PageMapper &operator=(const PageMapper &) = delete;
  ~PageMapper() { stop(); }

  // Stops any earlier mapping, then maps the ranges, each from its start, a
  // slice of every range in turn, so that arrays filled side by side are
  // mapped side by side. Ranges too small to be worth a thread are left alone.
  void start(std::vector<Range> ranges);
  // The writer has filled `done` of `total` parts of every range (the ranges
  // fill side by side); the mapping goes a sixteenth of them further.
  void reached(size_t done, size_t total);
  // Returns once the thread is gone; pages not yet mapped stay unmapped.
  void stop();

 private:
  void mapAll(const std::vector<Range> &ranges);

  static constexpr uint32_t kSlices = 256;
  static constexpr uint32_t kSlicesAhead = kSlices / 16;

  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<uint32_t> slicesFilled_{0};
};
