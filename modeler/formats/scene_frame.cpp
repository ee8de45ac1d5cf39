#include "formats/scene_frame.h"

#include <algorithm>
#include <cmath>

#include "formats/point_normals.h"
#include "formats/shared_work.h"
#include "formats/supported_formats.h"
#include "formats/writer_threads.h"

namespace {

constexpr LWID kMorphMap = LWID_('M', 'O', 'R', 'F');  // offsets from the points
constexpr LWID kSpotMap = LWID_('S', 'P', 'O', 'T');   // absolute positions

bool hasSides(LWID type) { return type != LWPOLTYPE_CURV; }

bool holdsPositions(LWID type) { return type == kMorphMap || type == kSpotMap; }

// Enough items that handing them to a thread pays.
constexpr size_t kItemsPerShare = size_t{1} << 16;

// Calls change(item) for every item, the items shared among the writer
// threads; change must touch nothing but its item.
template <typename Item, typename Change>
void changeEach(std::vector<Item> &items, const Change &change) {
  const auto changeBlock = [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) change(items[i]);
  };
  forEachBlock(items.size(), kItemsPerShare, writerThreads(), changeBlock);
}

// Applies change to every position the scene holds: points, pivots and the
// values of position maps, per point and per polygon.
template <typename Change>
void changePositions(Scene &scene, Change change) {
  auto changeValues = [&](std::vector<float> &values, int dimension) {
    if (dimension != 3) return;
    for (size_t i = 0; i + 3 <= values.size(); i += 3) {
      Position p{values[i], values[i + 1], values[i + 2]};
      change(p);
      for (size_t k = 0; k < 3; ++k) values[i + k] = static_cast<float>(p[k]);
    }
  };
  for (Layer &layer : scene.layers) {
    changeEach(layer.points, change);
    change(layer.pivot);
    for (VertexMap &map : layer.vertexMaps) {
      if (holdsPositions(map.type)) changeValues(map.entryValues, map.dimension);
    }
    for (DiscontinuousMap &map : layer.discontinuousMaps) {
      if (holdsPositions(map.type)) changeValues(map.entryValues, map.dimension);
    }
  }
}

// Each polygon's corners are its own (a layer appends them as it adds the
// polygon), so polygons are reversed on several threads at once.
void reverseSidedPolygons(Scene &scene) {
  for (Layer &layer : scene.layers) {
    changeEach(layer.polygons, [&layer](const ScenePolygon &polygon) {
      if (!hasSides(polygon.type)) return;
      auto first = layer.corners.begin() + polygon.firstCorner;
      std::reverse(first, first + polygon.cornerCount);
    });
  }
}

int frameParity(const AxisFrame &frame) {
  const int indices[3] = {frame.right.index, frame.up.index, frame.front.index};
  int swaps = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) swaps += indices[i] > indices[j];
  }
  return (swaps % 2 ? -1 : 1) * frame.right.sign * frame.up.sign * frame.front.sign;
}

}  // namespace

void mirrorHandedness(Scene &scene) {
  changePositions(scene, [](Position &p) { p[2] = -p[2]; });
  reverseSidedPolygons(scene);
}

void reorient(Scene &scene, const AxisFrame &frame) {
  const FrameAxis axes[3] = {frame.right, frame.up, frame.front};
  changePositions(scene, [&](Position &p) {
    const Position file = p;
    for (size_t k = 0; k < 3; ++k) p[k] = axes[k].sign * file[size_t(axes[k].index)];
  });
  if (frameParity(frame) < 0) reverseSidedPolygons(scene);
}

void scaleScene(Scene &scene, double factor) {
  changePositions(scene, [factor](Position &p) {
    for (double &coordinate : p) coordinate *= factor;
  });
}

Bounds layerBounds(const Layer &layer) {
  Bounds bounds;
  for (const Position &p : layer.points) {
    for (size_t k = 0; k < 3; ++k) {
      bounds.min[k] = bounds.empty ? p[k] : std::min(bounds.min[k], p[k]);
      bounds.max[k] = bounds.empty ? p[k] : std::max(bounds.max[k], p[k]);
    }
    bounds.empty = false;
  }
  return bounds;
}

FacingCount countSidewaysFaces(const Layer &layer) {
  FacingCount count;
  for (const ScenePolygon &polygon : layer.polygons) {
    if (!polygon.selected || !writtenFace(polygon)) continue;
    const NormalSum n = areaNormal(layer, polygon);
    const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(squared > 0)) continue;
    const double area = std::sqrt(squared) / 2;  // Newell's normal is twice the area long
    ++count.selected;
    count.selectedArea += area;
    if (2 * n[1] * n[1] < squared) {
      ++count.sideways;
      count.sidewaysArea += area;
    }
  }
  return count;
}

// --up z where the file leaves its axis open; a file that states it was
// exported standing.
std::string sidewaysAdvice(const std::string &fileName) {
  const SceneFormat *format = readFormatOf(fileName);
  if (!format || format->up == UpRule::chosen) return "a ground made Z up needs --up z";
  return std::string("--up does not apply to ") + format->name +
         " files, which state their axis: check the ground's orientation where it was exported";
}

std::string sidewaysWarning(const Layer &layer, const std::string &fileName) {
  const FacingCount count = countSidewaysFaces(layer);
  if (!(2 * count.sidewaysArea > count.selectedArea)) return "";
  const int percent = static_cast<int>(100 * count.sidewaysArea / count.selectedArea);
  return "warning: " + fileName + ": " + std::to_string(count.sideways) + " of " +
         std::to_string(count.selected) + " selected polygons, " + std::to_string(percent) +
         "% of their area, face sideways, so the grass grows along the ground, not up; " +
         sidewaysAdvice(fileName);
}
