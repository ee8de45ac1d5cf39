#include "distribution/blade_list.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

constexpr size_t kFirstBlockEntries = 256;
// Blocks stop doubling at this many entries: under 3 MB even for nodes.
constexpr size_t kMostBlockEntries = size_t{1} << 15;

}  // namespace

template <typename T>
T *BladeArena::Pool<T>::take(size_t count) {
  // Blocks are freed without running destructors.
  static_assert(std::is_trivially_destructible_v<T>);
  if (capacity - used < count) {
    capacity = std::max(count, std::clamp(2 * capacity, kFirstBlockEntries, kMostBlockEntries));
    blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[capacity * sizeof(T)]));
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
