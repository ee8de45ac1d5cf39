// A table from dense keys (a layer's points, a primitive's vertices) to
// 32-bit values that mostly lie near their key plus an offset that drifts
// slowly, as vertex numbers do against the points of a grown field: each
// block of 256 keys keeps the offset of its first value, and each key its own
// difference from that in 16 bits, a value too far off being kept aside. A
// block that is never set costs no memory, so a table over a whole layer for
// a surface that covers a corner of it stays small.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class PackedIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  PackedIndex() = default;
  // Keys below keyCount; none is set.
  explicit PackedIndex(size_t keyCount);

  // Gives the key its value (below kNone); a key is set at most once.
  void set(uint32_t key, uint32_t value);
  // The key's value, or kNone when it was never set.
  uint32_t get(uint32_t key) const {
    const int64_t base = bases_[key >> kBlockBits];
    if (base == kNoBase) return kNone;
    const int16_t difference = differences_[key];
    if (difference == kUnset) return kNone;
    if (difference == kFar) return far_.at(key);
    return static_cast<uint32_t>(base + int64_t{key} + difference);
  }

 private:
  static constexpr unsigned kBlockBits = 8;
  static constexpr int64_t kNoBase = INT64_MIN;
  static constexpr int16_t kUnset = INT16_MIN;
  static constexpr int16_t kFar = INT16_MIN + 1;

  size_t keyCount_ = 0;
  std::vector<int64_t> bases_;  // per block: value - key of its first value, or kNoBase
  // Per key, meaningful in blocks that have a base; left uninitialised until
  // then, so that the pages of blocks never set are never touched.
  std::unique_ptr<int16_t[]> differences_;
  std::unordered_map<uint32_t, uint32_t> far_;
};
