// Work on many independent items (windows of points, blocks of polygons)
// shared among the writer threads, for the passes a writer makes before it
// writes (see writer_threads.h for how many).
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// Calls work(index) for every index below count, in shares on up to `threads`
// threads; a failure on any of them is raised here.
template <typename Work>
void forEachShared(size_t count, unsigned threads, const Work &work) {
  const size_t shares = std::max<size_t>(1, std::min<size_t>(threads, count));
  const size_t share = (count + shares - 1) / std::max<size_t>(shares, 1);
  std::vector<std::exception_ptr> failures(shares);
  std::vector<std::thread> workers;
  for (size_t s = 0; s < shares; ++s) {
    auto run = [&, s] {
      try {
        for (size_t index = s * share; index < std::min(count, (s + 1) * share); ++index)
          work(index);
      } catch (...) {
        failures[s] = std::current_exception();
      }
    };
    try {
      if (s + 1 == shares) {
        run();  // this thread takes the last share
      } else {
        workers.emplace_back(run);
      }
    } catch (const std::system_error &) {
      run();  // no thread to be had: this one does the share
    }
  }
  for (std::thread &worker : workers) worker.join();
  for (std::exception_ptr &failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The number of blocks of itemsPerBlock items that cover count items.
inline size_t blocksOf(size_t count, size_t itemsPerBlock) {
  return (count + itemsPerBlock - 1) / itemsPerBlock;
}

// Calls work(block, begin, end) for each block of itemsPerBlock consecutive
// items of [0, count) (the last may be shorter), the blocks shared among up
// to `threads` threads as forEachShared shares them.
template <typename Work>
void forEachBlock(size_t count, size_t itemsPerBlock, unsigned threads, const Work &work) {
  forEachShared(blocksOf(count, itemsPerBlock), threads, [&](size_t block) {
    const size_t begin = block * itemsPerBlock;
    work(block, begin, std::min(count, begin + itemsPerBlock));
  });
}
