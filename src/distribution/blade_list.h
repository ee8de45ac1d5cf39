// One placed blade and the singly linked list of them, kept sorted by root x
// (equal x in insertion order). The list owns its nodes and each node its two
// arrays; release walks the list iteratively, so a list of any length is
// freed without deep recursion.
#pragma once

#include <memory>

#include "geometry/vector3d.h"

struct BladeSpot {
  Vector3D position;     // root, scene coordinates
  double heading = 0.0;  // normal direction about Y, from +X towards +Z
  double tilt = 0.0;     // angle between the normal and +Y
  double spin = 0.0;     // turn about the blade's own axis
  double polygonArea = 0.0;  // only with "Size Depends on polygon area"
  double turnCarry = 0.0;    // half the previous direction change
  std::unique_ptr<Vector3D[]> segments;  // segmentCount + 1 entries
  std::unique_ptr<double[]> turns;       // segmentCount + 1 entries
  BladeSpot *next = nullptr;             // owned by the list, not by the node
};

class BladeList {
 public:
  BladeList() = default;
  BladeList(const BladeList &) = delete;
  BladeList &operator=(const BladeList &) = delete;
  BladeList(BladeList &&other) noexcept : head_(other.head_) { other.head_ = nullptr; }
  BladeList &operator=(BladeList &&other) noexcept {
    if (this != &other) {
      release();
      head_ = other.head_;
      other.head_ = nullptr;
    }
    return *this;
  }
  ~BladeList() { release(); }

  BladeSpot *head() const { return head_; }
  bool empty() const { return head_ == nullptr; }
  // Frees every node and its arrays, head first, without recursion.
  void release();
  // Takes ownership of a chain of nodes linked through next; the list must be empty.
  void adopt(BladeSpot *chainHead) { head_ = chainHead; }
  void setHead(BladeSpot *node) { head_ = node; }

 private:
  BladeSpot *head_ = nullptr;
};
