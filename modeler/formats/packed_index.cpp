/*
 * Slow paths of set(): blocks are made on demand, and values too far from their block's base go to
 * far_.
 */
#include "formats/packed_index.h"

#include <algorithm>
#include <iterator>
#include <utility>

PackedIndex::Block &PackedIndex::blockOf(uint32_t key) {
  const size_t index = key >> kBlockBits;
  if (blocks_.empty()) firstBlock_ = index;
  if (index < firstBlock_) {
    // From firstBlock_ 5, key 512 (block 2) puts three empty slots in front.
    std::vector<std::unique_ptr<Block>> grown(firstBlock_ - index + blocks_.size());
    std::move(blocks_.begin(), blocks_.end(), grown.begin() + std::ptrdiff_t(firstBlock_ - index));
    blocks_.swap(grown);
    firstBlock_ = index;
  }
  if (index - firstBlock_ >= blocks_.size()) blocks_.resize(index - firstBlock_ + 1);
  std::unique_ptr<Block> &block = blocks_[index - firstBlock_];
  if (!block) {
    block = std::make_unique<Block>();
    // Zero is a valid difference, so unset keys need their own mark.
    std::fill(std::begin(block->differences), std::end(block->differences), kUnset);
  }
  return *block;
}

void PackedIndex::setInNewBlock(uint32_t key, uint32_t value) {
  Block &block = blockOf(key);
  // Must precede setIn(), which then stores difference 0 for this first key.
  block.base = int64_t{value} - int64_t{key};
  setIn(block, key, value);
}

void PackedIndex::setFar(Block &block, uint32_t key, uint32_t value) {
  // Without this mark get() would not look in far_.
  block.differences[key & kKeyInBlock] = kFar;
  far_[key] = value;
}
