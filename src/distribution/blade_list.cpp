#include "distribution/blade_list.h"

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <type_traits>

namespace {

constexpr size_t kFirstBlockEntries = 256;
// Blocks stop doubling at this size.
constexpr size_t kMostBlockBytes = size_t{2} << 20;
// No system has smaller pages: one write this far apart reaches every page.
constexpr size_t kSmallestPageBytes = 4096;

template <typename T>
constexpr size_t kMostBlockEntries = kMostBlockBytes / sizeof(T);

// A block whose every page is mapped: a write to each makes the kernel map it
// now, on the calling thread.
std::unique_ptr<std::byte[]> mappedBlock(size_t bytes) {
  std::unique_ptr<std::byte[]> block(new std::byte[bytes]);
  volatile std::byte *const bytesOf = block.get();
  for (size_t at = 0; at < bytes; at += kSmallestPageBytes) bytesOf[at] = std::byte{0};
  return block;
}

}  // namespace

template <typename T>
BladeArena::Block BladeArena::Pool<T>::nextBlock() {
  const size_t bytes = capacity * sizeof(T);
  const bool mostSize = capacity == kMostBlockEntries<T>;
  Block block = mostSize && ahead.valid() ? ahead.get() : Block(new std::byte[bytes]);
  if (mostSize) {
    try {
      ahead = std::async(std::launch::async, mappedBlock, bytes);
    } catch (const std::system_error &) {
      // No thread to spare: the next block is made when it is needed.
    }
  }
  return block;
}

template <typename T>
T *BladeArena::Pool<T>::take(size_t count) {
  // Blocks are freed without running destructors.
  static_assert(std::is_trivially_destructible_v<T>);
  if (capacity - used < count) {
    const size_t wanted = std::clamp(2 * capacity, kFirstBlockEntries, kMostBlockEntries<T>);
    if (count > wanted) {
      capacity = count;
      blocks.push_back(Block(new std::byte[count * sizeof(T)]));
    } else {
      capacity = wanted;
      blocks.push_back(nextBlock());
    }
    used = 0;
  }
  T *entries = reinterpret_cast<T *>(blocks.back().get()) + used;
  used += count;
  std::uninitialized_value_construct_n(entries, count);
  return entries;
}

BladeSpot *BladeArena::newSpot() { return spots_.take(1); }
Vector3D *BladeArena::newVectors(size_t count) { return vectors_.take(count); }
double *BladeArena::newDoubles(size_t count) { return doubles_.take(count); }

void BladeList::release() {
  head_ = nullptr;
  std::vector<BladeSpot *>().swap(inOrder_);
  arena_.reset();
}

BladeSpot *BladeList::newSpot(const Vector3D &position, size_t arrayEntries) {
  if (!arena_) arena_ = std::make_unique<BladeArena>();
  inOrder_.clear();
  BladeSpot *spot = arena_->newSpot();
  spot->position = position;
  if (arrayEntries > 0) {
    spot->segments = arena_->newVectors(arrayEntries);
    spot->turns = arena_->newDoubles(arrayEntries);
  }
  return spot;
}
