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
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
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
  // itemsPerBlock: enough items that a block is worth a hand-over, few enough
  // that the blocks of two rounds (those written and those being encoded)
  // stay a small part of the mesh; a few hundred kilobytes of output is both.
  BlockEncoder(unsigned threads, size_t itemsPerBlock)
      : threads_(std::max(threads, 1u)), itemsPerBlock_(std::max<size_t>(itemsPerBlock, 1)) {
    for (Round &round : rounds_) {
      round.blocks.resize(threads_);
      round.failures.resize(threads_);
    }
  }
  BlockEncoder(const BlockEncoder &) = delete;
  BlockEncoder &operator=(const BlockEncoder &) = delete;
  ~BlockEncoder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    jobReady_.notify_all();
    for (std::thread &worker : workers_) worker.join();
  }

  // Writes items [0, count) through encode to out (a BufferedWriter, or
  // anything else that takes bytes through write and writeUnbuffered). With
  // one thread, or too few items to share, encode writes straight to out.
  // Otherwise the items go in rounds of one block per thread, and while one
  // round is written out the next is encoded, by threads made at the first
  // such write and kept for the next ones.
  template <typename Out, typename Encode>
  void write(Out &out, size_t count, const Encode &encode) {
    if (threads_ == 1 || count < 2 * itemsPerBlock_) {
      encode(out, size_t{0}, count);
      return;
    }
    const Job job{&encode, [](const void *context, ByteBlock &block, size_t first, size_t last) {
                    (*static_cast<const Encode *>(context))(block, first, last);
                  }};
    const size_t roundItems = threads_ * itemsPerBlock_;
    Round *current = &rounds_[0], *next = &rounds_[1];
    start(*current, job, 0, std::min(count, roundItems));
    for (size_t begin = 0; begin < count; begin += roundItems, std::swap(current, next)) {
      finish(*current);
      const size_t nextBegin = begin + roundItems;
      if (nextBegin < count) start(*next, job, nextBegin, std::min(count, nextBegin + roundItems));
      for (const ByteBlock &block : current->blocks) out.writeUnbuffered(block.data(), block.size());
    }
  }

 private:
  // An encoder without its type, so that threads made once can run any.
  struct Job {
    const void *context = nullptr;
    void (*run)(const void *context, ByteBlock &block, size_t first, size_t last) = nullptr;
  };
  // The blocks of one round, each with the items it takes and what went wrong.
  struct Round {
    std::vector<ByteBlock> blocks;
    std::vector<std::exception_ptr> failures;
    std::vector<std::pair<size_t, size_t>> shares;
  };

  // Block b of the round in hand, on whichever thread runs it.
  void encodeBlock(size_t b) {
    Round &round = *round_;
    try {
      round.blocks[b].clear();
      job_.run(job_.context, round.blocks[b], round.shares[b].first, round.shares[b].second);
    } catch (...) {
      round.failures[b] = std::current_exception();
    }
  }

  // Worker w encodes block w of every round it is handed.
  void work(size_t w) {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        jobReady_.wait(lock, [&] { return stopping_ || handedOut_ != seen; });
        if (stopping_) return;
        seen = handedOut_;
      }
      encodeBlock(w);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--blocksLeft_ == 0) roundDone_.notify_one();
    }
  }

  // Threads up to one per block; a thread not to be had leaves its block to this one.
  void makeWorkers() {
    while (workers_.size() < threads_ && !noMoreThreads_) {
      try {
        workers_.emplace_back([this, w = workers_.size()] { work(w); });
      } catch (const std::system_error &) {
        noMoreThreads_ = true;
      }
    }
  }

  // Starts encoding [begin, end) into the round's blocks, in equal shares:
  // a worker per block, or this thread, when it finishes the round, for the
  // blocks of threads that could not be made.
  void start(Round &round, const Job &job, size_t begin, size_t end) {
    makeWorkers();
    const size_t share = (end - begin + threads_ - 1) / threads_;
    round.shares.resize(threads_);
    for (size_t b = 0; b < threads_; ++b) {
      const size_t first = std::min(end, begin + b * share);
      round.shares[b] = {first, std::min(end, first + share)};
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      round_ = &round;
      blocksLeft_ = workers_.size();
      ++handedOut_;
    }
    jobReady_.notify_all();
  }

  // Waits for the round's blocks; the first block's failure, on any thread,
  // is raised here, and the others are dropped with it.
  void finish(Round &round) {
    for (size_t b = workers_.size(); b < threads_; ++b) encodeBlock(b);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      roundDone_.wait(lock, [&] { return blocksLeft_ == 0; });
    }
    std::exception_ptr first;
    for (std::exception_ptr &failure : round.failures) {
      if (!first) first = failure;
      failure = nullptr;
    }
    if (first) std::rethrow_exception(first);
  }

  size_t threads_;
  size_t itemsPerBlock_;
  Round rounds_[2];
  std::vector<std::thread> workers_;
  bool noMoreThreads_ = false;
  // Guarded by mutex_: the round in hand, handed out as a new serial number.
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable roundDone_;
  Job job_;
  Round *round_ = nullptr;
  uint64_t handedOut_ = 0;
  size_t blocksLeft_ = 0;
  bool stopping_ = false;
};
