#include "formats/packed_index.h"

#include <algorithm>

PackedIndex::PackedIndex(size_t keyCount)
    : keyCount_(keyCount),
      bases_((keyCount >> kBlockBits) + 1, kNoBase),
      differences_(new int16_t[keyCount + 1]) {}

void PackedIndex::set(uint32_t key, uint32_t value) {
  int64_t &base = bases_[key >> kBlockBits];
  if (base == kNoBase) {
    base = int64_t{value} - int64_t{key};
    const size_t first = size_t{key} >> kBlockBits << kBlockBits;
    const size_t last = std::min(keyCount_, first + (size_t{1} << kBlockBits));
    std::fill(differences_.get() + first, differences_.get() + last, kUnset);
  }
  const int64_t difference = int64_t{value} - int64_t{key} - base;
  if (difference > kFar && difference <= INT16_MAX) {
    differences_[key] = static_cast<int16_t>(difference);
  } else {
    differences_[key] = kFar;
    far_[key] = value;
  }
}
