/*
 * Adds to, searches and trims the mesh's arrays. Elements refer to one another by index, so
 * appending keeps earlier references good. A vertex map begins as a bare run of consecutive points
 * and turns to index arrays at the first value that breaks the run, while its values stay where
 * they are. Per-polygon maps chain their entries through two index arrays instead. Maps, tags and
 * surfaces are found by a linear search, and the functions that add them do so only when that
 * search fails.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

// Reached when the point does not simply extend a run: it overwrites the value in place if the
// point has one, and otherwise appends an entry.
void VertexMap::setElsewhere(uint32_t point, const float *values) {
  const size_t width = this->width();
  if (float *existing = find(point)) {
    std::copy(values, values + width, existing);
    return;
  }
  // Values first: should memory run out, no entry counts values it does not have.
  entryValues.insert(entryValues.end(), values, values + width);
  indexNextEntry(point);
}


// The first entry of an empty map starts a run and the next point in sequence lengthens it; any
// other point ends the run. With values on points 5, 6 and 7, point 20 makes endRun write out
// three entries, then grows entryOfPoint from 8 to 21 slots and stores entry 3 in the last.
void VertexMap::indexNextEntry(uint32_t point) {
  const bool startsRun = entryPoint.empty() && !isRun();
  if (startsRun || (isRun() && point == runFirst_ + runLength_ && runLength_ < INT32_MAX)) {
    if (startsRun) runFirst_ = point;
    ++runLength_;
    return;
  }
  if (isRun()) endRun();
  const int32_t entry = static_cast<int32_t>(entryPoint.size());
  if (entryOfPoint.size() == point) {
    entryOfPoint.push_back(entry);  // the common case: values set as the points are added
  } else {
    if (entryOfPoint.size() < point) entryOfPoint.resize(static_cast<size_t>(point) + 1, -1);
    entryOfPoint[point] = entry;
  }
  entryPoint.push_back(point);
}

// Entry k of the run becomes entry k of the arrays, so entryValues needs no change. runLength_ is
// cleared last because the sizes above are worked out from it.
void VertexMap::endRun() {
  entryPoint.resize(runLength_);
  std::iota(entryPoint.begin(), entryPoint.end(), runFirst_);
  entryOfPoint.assign(size_t{runFirst_} + runLength_, -1);
  // Points before the run keep -1: a run over points 5 to 7 gives five slots of -1, then 0, 1, 2.
  std::iota(entryOfPoint.begin() + runFirst_, entryOfPoint.end(), 0);
  runLength_ = 0;
}

int32_t VertexMap::entryOf(uint32_t point) const {
  if (isRun()) {
    // The lower bound is tested first, as the unsigned subtraction would wrap for a point before
    // the run.
    return point >= runFirst_ && point - runFirst_ < runLength_ ? static_cast<int32_t>(point - runFirst_)
                                                                : -1;
  }
  return point < entryOfPoint.size() ? entryOfPoint[point] : -1;
}

const float *VertexMap::find(uint32_t point) const {
  const int32_t entry = entryOf(point);
  return entry < 0 ? nullptr : entryValues.data() + static_cast<size_t>(entry) * width();
}

float *VertexMap::find(uint32_t point) {
  return const_cast<float *>(static_cast<const VertexMap *>(this)->find(point));
}

void VertexMap::keepPointsBelow(size_t points) {
  const size_t width = this->width();
  if (isRun()) {
    // A run from point 5 of length 3 keeps two entries for a limit of 7 and none for a limit of 5.
    // At length 0 the map is empty, and its next value starts a new run.
    runLength_ = points > runFirst_ ? std::min(runLength_, points - runFirst_) : 0;
    entryValues.resize(runLength_ * width);
    return;
  }
  // Closes the gaps in place, in entry order; kept never passes entry, so no entry is overwritten
  // before it has been looked at.
  size_t kept = 0;
  for (size_t entry = 0; entry < entryPoint.size(); ++entry) {
    if (entryPoint[entry] >= points) continue;
    entryPoint[kept] = entryPoint[entry];
    std::copy_n(entryValues.begin() + static_cast<std::ptrdiff_t>(entry * width), width,
                entryValues.begin() + static_cast<std::ptrdiff_t>(kept * width));
    ++kept;
  }
  entryPoint.resize(kept);
  entryValues.resize(kept * width);
  // Dropping entries renumbers those behind them, so the whole point index is rebuilt.
  entryOfPoint.assign(std::min(points, entryOfPoint.size()), -1);
  for (size_t entry = 0; entry < kept; ++entry) {
    entryOfPoint[entryPoint[entry]] = static_cast<int32_t>(entry);
  }
}

// Returning true from the visitor ends the walk at the first match; set keeps one entry per pair,
// so there is no second to look for.
int32_t DiscontinuousMap::findEntry(uint32_t point, uint32_t polygon) const {
  int32_t found = -1;
  visitEntriesOf(polygon, [&](uint32_t entry) {
    if (entryPoint[entry] != point) return false;
    found = static_cast<int32_t>(entry);
    return true;
  });
  return found;
}

void DiscontinuousMap::set(uint32_t point, uint32_t polygon, const float *values) {
  const size_t width = this->width();
  const int32_t existing = findEntry(point, polygon);
  if (existing >= 0) {
    std::copy(values, values + width, entryValues.data() + static_cast<size_t>(existing) * width);
    return;
  }
  if (firstEntryOfPolygon.size() <= polygon) {
    firstEntryOfPolygon.resize(static_cast<size_t>(polygon) + 1, -1);
  }
  const int32_t entry = static_cast<int32_t>(entryPoint.size());
  // The old head must be saved as the new entry's successor before the head is replaced. If
  // polygon 4 gets entries 2 and then 7, its head is 7, 7 leads to 2, and 2 leads to -1.
  nextEntryOfSamePolygon.push_back(firstEntryOfPolygon[polygon]);
  firstEntryOfPolygon[polygon] = entry;
  entryPoint.push_back(point);
  entryPolygon.push_back(polygon);
  entryValues.insert(entryValues.end(), values, values + width);
}

const float *DiscontinuousMap::find(uint32_t point, uint32_t polygon) const {
  const int32_t entry = findEntry(point, polygon);
  return entry < 0 ? nullptr : entryValues.data() + static_cast<size_t>(entry) * width();
}

uint32_t Layer::addPoint(const Position &position) {
  points.push_back(position);
  return static_cast<uint32_t>(points.size() - 1);
}

uint32_t Layer::addPolygon(LWID type, const uint32_t *pointIndices, uint32_t count,
                           int32_t surfaceTag, bool selected) {
  // Checked before anything is stored, so a refused polygon leaves the layer as it was.
  if (count > kMaxPolygonCorners) throw std::length_error("a polygon has too many corners");
  ScenePolygon polygon;
  polygon.type = type;
  // Taken before the corners are appended, while the array's size is still the index of this
  // polygon's first one.
  polygon.firstCorner = static_cast<uint32_t>(corners.size());
  polygon.cornerCount = count;
  polygon.surfaceTag = surfaceTag;
  polygon.selected = selected;
  // The indices are not checked against points, and pointIndices must not point into corners
  // itself, which may move as it grows.
  corners.insert(corners.end(), pointIndices, pointIndices + count);
  // Copied whole: a bit-field set in place is read first, so the fresh page
  // under it would be mapped for reading and then copied for the write.
  std::memcpy(static_cast<void *>(&polygons.emplace_back()), &polygon, sizeof polygon);
  return static_cast<uint32_t>(polygons.size() - 1);
}

namespace {

// Per-point and per-polygon maps are found and made alike, by type and name.
// Maps is a vector of maps, const or not; the result is as const as it is.
template <typename Maps>
auto findMap(Maps &maps, LWID type, const std::string &name) -> decltype(maps.data()) {
  for (auto &map : maps) {
    if (map.type == type && map.name == name) return &map;
  }
  return nullptr;
}

// An existing map keeps its own dimension, whatever was passed. The reference holds only until
// another map is added to the same vector, since growth may move them all.
template <typename Map>
Map &findOrAddMap(std::vector<Map> &maps, LWID type, const std::string &name, int dimension) {
  if (Map *found = findMap(maps, type, name)) return *found;
  Map &map = maps.emplace_back();
  map.type = type;
  map.name = name;
  map.dimension = dimension;
  return map;
}

}  // namespace

VertexMap &Layer::vertexMap(LWID type, const std::string &mapName, int dimension) {
  return findOrAddMap(vertexMaps, type, mapName, dimension);
}

DiscontinuousMap &Layer::discontinuousMap(LWID type, const std::string &mapName, int dimension) {
  return findOrAddMap(discontinuousMaps, type, mapName, dimension);
}

const VertexMap *Layer::findVertexMap(LWID type, const std::string &mapName) const {
  return findMap(vertexMaps, type, mapName);
}

const DiscontinuousMap *Layer::findDiscontinuousMap(LWID type, const std::string &mapName) const {
  return findMap(discontinuousMaps, type, mapName);
}

std::string Layer::displayName() const {
  return name.empty() ? "Layer " + std::to_string(number) : name;
}

// Tags are compared exactly, case included, and new ones go at the end, so indices already held by
// polygons stay right.
int32_t Scene::tagIndex(const std::string &tag) {
  const auto found = std::find(tags.begin(), tags.end(), tag);
  if (found != tags.end()) return static_cast<int32_t>(found - tags.begin());
  tags.push_back(tag);
  return static_cast<int32_t>(tags.size() - 1);
}

// Adding another surface may move the vector's elements, so the returned reference should not be
// kept across such a call.
Surface &Scene::surface(const std::string &name) {
  for (Surface &existing : surfaces) {
    if (existing.name == name) return existing;
  }
  Surface &added = surfaces.emplace_back();
  added.name = name;
  return added;
}

const Surface *Scene::findSurface(const std::string &name) const {
  for (const Surface &existing : surfaces) {
    if (existing.name == name) return &existing;
  }
  return nullptr;
}

Layer *Scene::findLayer(int number) {
  for (Layer &layer : layers) {
    if (layer.number == number) return &layer;
  }
  return nullptr;
}

// The highest byte comes first: 0x46414345 gives "FACE".
std::string lwidText(LWID id) {
  return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
          static_cast<char>(id)};
}
