// One placed blade and the singly linked list of them, kept sorted by root x
// (equal x in insertion order). The list owns its nodes and their arrays in
// an arena of large blocks, so a list of any length is freed in a few steps,
// without walking it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "geometry/vector3d.h"

struct BladeSpot {
  Vector3D position;     // root, scene coordinates
  double heading = 0.0;  // normal direction about Y, from +X towards +Z
  double tilt = 0.0;     // angle between the normal and +Y
  double spin = 0.0;     // turn about the blade's own axis
  double polygonArea = 0.0;  // only with "Size Depends on polygon area"
  double turnCarry = 0.0;    // half the previous direction change
  // segmentCount + 1 entries each, owned by the list that made the node (or
  // by whoever made a node of their own).
  Vector3D *segments = nullptr;
  double *turns = nullptr;
  BladeSpot *next = nullptr;
};

// Nodes and arrays handed out from blocks that live until the arena is
// cleared; each block is one allocation.
class BladeArena {
 public:
  BladeSpot *newSpot();
  Vector3D *newVectors(size_t count);
  double *newDoubles(size_t count);

 private:
  using Block = std::unique_ptr<std::byte[]>;
  // A typed pool of raw blocks, each twice the last up to a bound, so a short
  // list takes little and a long one few blocks. Entries are zeroed when they
  // are taken, not when their block is made: writing a whole block ahead of
  // its use would pass every byte through the cache twice. Once blocks reach
  // the bound, the next one is allocated and its pages faulted in on another
  // thread while this one fills, so the thread placing blades does not stop
  // for the kernel every few kilobytes.
  template <typename T>
  struct Pool {
    std::vector<Block> blocks;
    size_t used = 0;      // entries taken from the last block
    size_t capacity = 0;  // entries of the last block
    std::future<Block> ahead;  // a block of the bound's size, when one is being made
    T *take(size_t count);
    Block nextBlock();
  };
  Pool<BladeSpot> spots_;
  Pool<Vector3D> vectors_;
  Pool<double> doubles_;
};

class BladeList {
 public:
  BladeList() = default;
  BladeList(const BladeList &) = delete;
  BladeList &operator=(const BladeList &) = delete;
  BladeList(BladeList &&other) noexcept
      : head_(other.head_), inOrder_(std::move(other.inOrder_)), arena_(std::move(other.arena_)) {
    other.head_ = nullptr;
    other.inOrder_.clear();
  }
  BladeList &operator=(BladeList &&other) noexcept {
    if (this != &other) {
      head_ = other.head_;
      inOrder_ = std::move(other.inOrder_);
      arena_ = std::move(other.arena_);
      other.head_ = nullptr;
      other.inOrder_.clear();
    }
    return *this;
  }

  BladeSpot *head() const { return head_; }
  bool empty() const { return head_ == nullptr; }
  // Frees every node and its arrays at once.
  void release();
  // A node of this list at `position`, not yet linked, with zeroed arrays
  // of arrayEntries entries (none for 0).
  BladeSpot *newSpot(const Vector3D &position, size_t arrayEntries);
  void setHead(BladeSpot *node) {
    head_ = node;
    inOrder_.clear();
  }
  // Keeps the nodes in list order beside the links, which must already run
  // in that order, so that a reader who wants every node need not hop through
  // them (a cache miss a node, in a list of millions sorted by x). Making or
  // relinking a node forgets the order; empty when none is kept.
  void keepOrder(std::vector<BladeSpot *> nodes) {
    head_ = nodes.empty() ? nullptr : nodes.front();
    inOrder_ = std::move(nodes);
  }
  const std::vector<BladeSpot *> &nodesInOrder() const { return inOrder_; }

 private:
  BladeSpot *head_ = nullptr;
  std::vector<BladeSpot *> inOrder_;  // every node in list order, or empty
  std::unique_ptr<BladeArena> arena_;
};

// One spot with zeroed arrays of its own, outside any placement: a blade
// grown and drawn on its own. Empty (null) when default-made.
class OwnedSpot {
 public:
  OwnedSpot() = default;
  explicit OwnedSpot(size_t arrayEntries) : spot_(list_.newSpot({}, arrayEntries)) {}
  BladeSpot *get() const { return spot_; }
  BladeSpot *operator->() const { return spot_; }
  BladeSpot &operator*() const { return *spot_; }
  explicit operator bool() const { return spot_ != nullptr; }
  bool operator==(std::nullptr_t) const { return spot_ == nullptr; }

 private:
  BladeList list_;
  BladeSpot *spot_ = nullptr;
};
