// The stand-in host's mesh: layers of points and polygons with their tags,
// selection and vertex maps, as LWO2 and OBJ files hold them. Storage is
// contiguous per layer (positions, corner indices, polygon records, map
// values) so that millions of blades fit without an allocation per point or
// per polygon.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"

using Position = std::array<double, 3>;

inline constexpr int32_t kNoTag = -1;

// The corners one polygon may have: its count shares a word with the
// selection, so that a field of millions of polygons takes 24 bytes for each.
inline constexpr uint32_t kMaxPolygonCorners = (uint32_t{1} << 31) - 1;

struct ScenePolygon {
  LWID type = LWPOLTYPE_FACE;  // FACE, CURV, PTCH or any other four-letter type
  uint32_t firstCorner = 0;    // into Layer::corners
  uint32_t cornerCount : 31 = 0;  // at most kMaxPolygonCorners
  bool selected : 1 = true;
  int32_t surfaceTag = kNoTag;  // index into Scene::tags (PTAG SURF)
  int32_t partTag = kNoTag;     // PTAG PART
  int32_t colourTag = kNoTag;   // PTAG COLR
};
static_assert(sizeof(ScenePolygon) == 24);

// Per-point values of one map (VMAP): entries in the order they were set.
// A build sets values point after point, so while every entry so far belongs
// to the point after the previous entry's, the entries are kept as that run
// (its first point and length) and the two index arrays stay empty: a field
// of millions of blades then holds its maps' values and nothing more. The
// first value that breaks the run fills the arrays in. Read the entries'
// points through pointOf and entryOf; code that builds a map without set()
// may fill the arrays itself, in step with entryValues.
struct VertexMap {
  LWID type = LWVMAP_TXUV;
  std::string name;
  int dimension = 0;
  std::vector<uint32_t> entryPoint;   // point index of each entry; empty for a run
  std::vector<float> entryValues;     // dimension values per entry
  std::vector<int32_t> entryOfPoint;  // per point: its entry, or -1; grown on demand; empty for a run

  // Sets (or replaces) the point's value. Inline for the common case, the
  // value of the point after the run's last, which needs no lookup.
  void set(uint32_t point, const float *values) {
    if (!extendsRun(point)) {
      setElsewhere(point, values);
      return;
    }
    for (size_t k = 0; k < width(); ++k) entryValues.push_back(values[k]);
    ++runLength_;
  }
  // Gives the next entry, whose values the caller has already put in
  // entryValues, to a point that has no value yet.
  void indexNextEntry(uint32_t point);
  // The point's values, or null when it has none.
  const float *find(uint32_t point) const;
  float *find(uint32_t point);
  // The values per entry, as a count.
  size_t width() const { return static_cast<size_t>(dimension); }
  size_t size() const { return isRun() ? runLength_ : entryPoint.size(); }
  // The point of an entry (below size()).
  uint32_t pointOf(size_t entry) const {
    return isRun() ? runFirst_ + static_cast<uint32_t>(entry) : entryPoint[entry];
  }
  // The point's entry, or -1.
  int32_t entryOf(uint32_t point) const;
  // One past the highest point that may have a value.
  size_t pointsCovered() const { return isRun() ? size_t{runFirst_} + runLength_ : entryOfPoint.size(); }
  // Keeps the values of points below `points`, in their order.
  void keepPointsBelow(size_t points);

 private:
  bool isRun() const { return runLength_ != 0; }
  bool extendsRun(uint32_t point) const {
    return isRun() && point == runFirst_ + runLength_ && runLength_ < INT32_MAX;
  }
  void setElsewhere(uint32_t point, const float *values);
  // Fills in the index arrays from the run and leaves it.
  void endRun();

  uint32_t runFirst_ = 0;
  size_t runLength_ = 0;  // the entries of a run; 0 once the arrays hold them
};

// Per-polygon values of one map (VMAD): a point's value inside one polygon.
struct DiscontinuousMap {
  LWID type = LWVMAP_TXUV;
  std::string name;
  int dimension = 0;
  std::vector<uint32_t> entryPoint;
  std::vector<uint32_t> entryPolygon;
  std::vector<float> entryValues;
  // Each polygon's entries as a chain, so that finding a corner's value costs
  // the polygon's few corners, not the whole map: per polygon its newest entry
  // (or -1, grown on demand), per entry the next older one of the same polygon.
  std::vector<int32_t> firstEntryOfPolygon;
  std::vector<int32_t> nextEntryOfSamePolygon;

  void set(uint32_t point, uint32_t polygon, const float *values);
  const float *find(uint32_t point, uint32_t polygon) const;
  // The entry of (point, polygon), or -1.
  int32_t findEntry(uint32_t point, uint32_t polygon) const;
  // Calls visit(entry) for each entry of the polygon, newest first, until it returns true.
  template <typename Visit>
  void visitEntriesOf(uint32_t polygon, const Visit &visit) const {
    if (polygon >= firstEntryOfPolygon.size()) return;
    for (int32_t entry = firstEntryOfPolygon[polygon]; entry >= 0;
         entry = nextEntryOfSamePolygon[static_cast<size_t>(entry)]) {
      if (visit(static_cast<uint32_t>(entry))) return;
    }
  }
  // The values per entry, as a count.
  size_t width() const { return static_cast<size_t>(dimension); }
  size_t size() const { return entryPoint.size(); }
};

struct Layer {
  int number = 0;  // the file's layer number
  std::string name;
  int parent = -1;  // parent layer number, -1 for none
  Position pivot{0, 0, 0};
  uint16_t flags = 0;  // LWO2 LAYR flags (bit 0: hidden)

  std::vector<Position> points;
  std::vector<uint32_t> corners;  // point indices of every polygon, polygon after polygon
  std::vector<ScenePolygon> polygons;
  std::vector<VertexMap> vertexMaps;
  std::vector<DiscontinuousMap> discontinuousMaps;

  uint32_t addPoint(const Position &position);
  // Adds a polygon over existing points; returns its index. More than
  // kMaxPolygonCorners corners throw std::length_error.
  uint32_t addPolygon(LWID type, const uint32_t *pointIndices, uint32_t count, int32_t surfaceTag,
                      bool selected = true);
  const uint32_t *cornersOf(const ScenePolygon &polygon) const {
    return corners.data() + polygon.firstCorner;
  }
  // The map of that type and name, made when missing.
  VertexMap &vertexMap(LWID type, const std::string &mapName, int dimension);
  DiscontinuousMap &discontinuousMap(LWID type, const std::string &mapName, int dimension);
  const VertexMap *findVertexMap(LWID type, const std::string &mapName) const;
  const DiscontinuousMap *findDiscontinuousMap(LWID type, const std::string &mapName) const;
  // The name the layer is shown and written by: its own, or "Layer N" when it has none.
  std::string displayName() const;
};

struct Surface {
  std::string name;
  std::array<float, 3> colour{0.78f, 0.78f, 0.78f};
};

struct Scene {
  std::vector<std::string> tags;  // the TAGS strings, shared by every PTAG kind
  std::vector<Layer> layers;      // in file order
  std::vector<Surface> surfaces;  // SURF chunks, by name

  // The tag's index, added when missing.
  int32_t tagIndex(const std::string &tag);
  // The tag at an index tagIndex gave (never kNoTag).
  const std::string &tagName(int32_t tag) const { return tags[static_cast<size_t>(tag)]; }
  // The surface of that name, added (with a default colour) when missing.
  Surface &surface(const std::string &name);
  const Surface *findSurface(const std::string &name) const;
  Layer *findLayer(int number);
};

// "FACE", "CURV", ...: the four letters of a code.
std::string lwidText(LWID id);
