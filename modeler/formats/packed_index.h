// A table from dense keys (a layer's points, a primitive's vertices) to
// 32-bit values that mostly lie near their key plus an offset that drifts
// slowly, as vertex numbers do against the points of a grown field: each
// block of 256 keys keeps the offset of its first value, and each key its own
// difference from that in 16 bits, a value too far off being kept aside.
// Blocks are made when their first key is set, and the table spans only the
// blocks from the lowest key set to the highest, so a table over a layer's
// points for a surface that covers a corner of it stays small.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class PackedIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Gives the key its value (below kNone); a key is set at most once.
  void set(uint32_t key, uint32_t value) {
    const size_t slot = (key >> kBlockBits) - firstBlock_;  // wraps below the first
    if (slot < blocks_.size() && blocks_[slot]) {
      setIn(*blocks_[slot], key, value);
    } else {
      setInNewBlock(key, value);
    }
  }
  // The key's value, or kNone when it was never set.
  uint32_t get(uint32_t key) const {
    const size_t slot = (key >> kBlockBits) - firstBlock_;  // wraps below the first
    if (slot >= blocks_.size() || !blocks_[slot]) return kNone;
    const Block *block = blocks_[slot].get();
    const int16_t difference = block->differences[key & kKeyInBlock];
    if (difference == kUnset) return kNone;
    if (difference == kFar) return far_.at(key);
    return static_cast<uint32_t>(block->base + int64_t{key} + difference);
  }

 private:
  static constexpr unsigned kBlockBits = 8;
  static constexpr uint32_t kKeyInBlock = (1u << kBlockBits) - 1;
  static constexpr int16_t kUnset = INT16_MIN;
  static constexpr int16_t kFar = INT16_MIN + 1;

  struct Block {
    int64_t base = 0;  // value - key of the block's first value
    int16_t differences[size_t{1} << kBlockBits];
  };

  // The block of key, made when missing.
  Block &blockOf(uint32_t key);
  void setInNewBlock(uint32_t key, uint32_t value);
  void setIn(Block &block, uint32_t key, uint32_t value) {
    const int64_t difference = int64_t{value} - int64_t{key} - block.base;
    if (difference > kFar && difference <= INT16_MAX) {
      block.differences[key & kKeyInBlock] = static_cast<int16_t>(difference);
    } else {
      setFar(block, key, value);
    }
  }
  void setFar(Block &block, uint32_t key, uint32_t value);

  size_t firstBlock_ = 0;  // the block of blocks_[0]
  std::vector<std::unique_ptr<Block>> blocks_;
  std::unordered_map<uint32_t, uint32_t> far_;
};
