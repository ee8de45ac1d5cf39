// Encoding a long run of items (points, map entries, polygons) on several
// threads: each thread encodes a block of consecutive items into a buffer of
// its own and the blocks reach the file in item order, so the bytes are those
// of encoding the items one after another. An encoder is a callable
// (sink, begin, end) that writes items [begin, end) to a sink, either the
// BufferedWriter itself or a ByteBlock; it must depend on nothing but the
// items, so that where a block starts never shows in the output.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "formats/buffered_writer.h"

class ByteBlock {
 public:
  void clear() { used_ = 0; }
  void write(const void *bytes, size_t size) {
    if (bytes_.size() - used_ < size) bytes_.resize(std::max(2 * bytes_.size(), used_ + size));
    std::memcpy(bytes_.data() + used_, bytes, size);
    used_ += size;
  }
  void text(std::string_view characters) { write(characters.data(), characters.size()); }
  void put(char character) { write(&character, 1); }
  // Room for size bytes to be filled and then committed, as BufferedWriter gives.
  char *reserve(size_t size) {
    if (bytes_.size() - used_ < size) bytes_.resize(std::max(2 * bytes_.size(), used_ + size));
    return bytes_.data() + used_;
  }
  void commit(size_t size) { used_ += size; }
  const char *data() const { return bytes_.data(); }
  size_t size() const { return used_; }

 private:
  std::vector<char> bytes_;
  size_t used_ = 0;
};

// The first item, in item order, that an encoder could not write, noted
// from any thread.
class FirstFailure {
 public:
  void note(size_t item) {
    size_t seen = first_.load();
    while (item < seen && !first_.compare_exchange_weak(seen, item)) {
    }
  }
  bool any() const { return first_.load() != kNone; }
  size_t item() const { return first_.load(); }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  std::atomic<size_t> first_{kNone};
};

class BlockEncoder {
 public:
  // itemsPerBlock: enough items that a block is worth a thread, few enough
  // that the blocks of two rounds (those written and those being encoded)
  // stay a small part of the mesh; a megabyte or two of output is both.
  BlockEncoder(unsigned threads, size_t itemsPerBlock)
      : threads_(std::max(threads, 1u)), itemsPerBlock_(std::max<size_t>(itemsPerBlock, 1)) {
    for (Round &round : rounds_) {
      round.blocks.resize(threads_);
      round.failures.resize(threads_);
    }
  }

  // Writes items [0, count) through encode. With one thread, or too few items
  // to share, encode writes straight to out. Otherwise the items go in
  // rounds of one block per thread, and while one round is written out the
  // next is encoded.
  template <typename Encode>
  void write(BufferedWriter &out, size_t count, const Encode &encode) {
    if (threads_ == 1 || count < 2 * itemsPerBlock_) {
      encode(out, size_t{0}, count);
      return;
    }
    const size_t roundItems = threads_ * itemsPerBlock_;
    Round *current = &rounds_[0], *next = &rounds_[1];
    start(*current, 0, std::min(count, roundItems), encode);
    for (size_t begin = 0; begin < count; begin += roundItems, std::swap(current, next)) {
      finish(*current);
      const size_t nextBegin = begin + roundItems;
      if (nextBegin < count) start(*next, nextBegin, std::min(count, nextBegin + roundItems), encode);
      for (const ByteBlock &block : current->blocks) out.writeUnbuffered(block.data(), block.size());
    }
  }

 private:
  // The blocks of one round and the threads encoding them; the threads are
  // joined before the round is used again or the encoder goes.
  struct Round {
    std::vector<ByteBlock> blocks;
    std::vector<std::exception_ptr> failures;
    std::vector<std::thread> workers;

    ~Round() { join(); }
    void join() {
      for (std::thread &worker : workers) worker.join();
      workers.clear();
    }
  };

  // Starts encoding [begin, end) into the round's blocks, in equal shares.
  template <typename Encode>
  void start(Round &round, size_t begin, size_t end, const Encode &encode) {
    const size_t share = (end - begin + threads_ - 1) / threads_;
    for (size_t b = 0; b < threads_; ++b) {
      const size_t first = std::min(end, begin + b * share);
      const size_t last = std::min(end, first + share);
      auto encodeBlock = [&round, &encode, b, first, last] {
        try {
          round.blocks[b].clear();
          encode(round.blocks[b], first, last);
        } catch (...) {
          round.failures[b] = std::current_exception();
        }
      };
      try {
        round.workers.emplace_back(encodeBlock);
      } catch (const std::system_error &) {
        encodeBlock();  // no thread to be had: this one does the block
      }
    }
  }

  // Waits for the round's blocks; a failure on any thread is raised here.
  static void finish(Round &round) {
    round.join();
    for (std::exception_ptr &failure : round.failures) {
      if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
  }

  size_t threads_;
  size_t itemsPerBlock_;
  Round rounds_[2];
};
