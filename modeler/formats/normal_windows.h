// A layer's normals as pointNormals makes them (see point_normals.h), the same
// floats, but worked out a window of consecutive points at a time from the
// polygons that reach the window, so that a field of millions of blades is
// never given a normal per point held in memory. A grown field's polygons
// reach only the points of their own blade, so each window takes a short run
// of polygons; a layer whose polygons reach points all over (where windows
// would take most of the polygons each) has its normals worked out whole,
// once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/scene.h"

class LayerNormals {
 public:
  // Finds which points' faces cancel out, on `threads` threads.
  LayerNormals(const Layer &layer, unsigned threads);
  LayerNormals(const LayerNormals &) = delete;
  LayerNormals &operator=(const LayerNormals &) = delete;
  ~LayerNormals();

  // Whether the point's faces are back to back, so that each of them gives the
  // point its own face normal.
  bool cancelled(uint32_t point) const { return (cancelled_[point >> 6] >> (point & 63)) & 1; }
  bool anyCancelled() const { return anyCancelled_; }
  // Whether some face reaches the point.
  bool reached(uint32_t point) const { return (reached_[point >> 6] >> (point & 63)) & 1; }
  // Whether the point has a smooth normal, which Reader gives.
  bool smooth(uint32_t point) const { return reached(point) && !cancelled(point); }
  // The normal a cancelled point takes within one of its faces: the face's own.
  std::array<float, 3> faceNormal(uint32_t polygon) const;

  // The smooth normals of points, for one thread: the two windows last asked
  // for are kept, so points asked for in about rising order (a blade across
  // two windows included) cost one pass over each window's polygons.
  class Reader {
   public:
    explicit Reader(const LayerNormals &normals) : normals_(normals) {}
    // The point's normal, three floats; for points that faces reach and
    // that are not cancelled.
    const float *normal(uint32_t point);

   private:
    struct Kept {
      size_t window = SIZE_MAX;
      std::vector<float> values;  // 3 per point of the window
    };
    const LayerNormals &normals_;
    Kept kept_[2];  // the one used last first
  };

 private:
  // Bits from a window's first point on: which of its points faces reach,
  // and which of those are cancelled.
  struct WindowBits {
    uint64_t *reached = nullptr;
    uint64_t *cancelled = nullptr;
  };
  // firstPolygon_ and lastPolygon_ for every window.
  void spanAllWindows(size_t windows, unsigned threads);
  // The window's normals (values, 3 per point), and its bits when given.
  void workOut(size_t window, std::vector<float> &values, WindowBits bits) const;
  WindowBits bitsOf(size_t window);
  size_t windowPoints() const;

  const Layer &layer_;
  bool whole_ = false;                                // one window of every point, worked out once
  std::vector<uint32_t> firstPolygon_, lastPolygon_;  // per window: the polygons that reach it
  std::vector<uint64_t> reached_;                     // a bit per point
  std::vector<uint64_t> cancelled_;                   // a bit per point
  bool anyCancelled_ = false;
  std::vector<float> wholeValues_;  // whole_: every point's normal
};
