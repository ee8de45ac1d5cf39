/*
 * Implements the table of C callbacks through which a mesh edit tool reads two layers and adds to
 * one of them. The constructor stores the object's own address in op_.state, and each callback
 * casts it back. Elements travel as opaque ids that pack a layer flag and an index, checked
 * against the layer's current size at each use. The callbacks that change the mesh go through a
 * wrapper that turns memory exhaustion into a refusal. Growth planning stands apart: markGrowth
 * records sizes, reserveRepeats extrapolates from them, and the page mapper then receives the
 * reserved but unfilled memory.
 */
#include "scene/edit_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "scene/named_colours.h"

namespace {

static_assert(sizeof(uintptr_t) >= 8, "element ids pack a layer bit above a 32-bit index");

// An id is index + 1 (so that no element is null), with this bit for the
// background layer.
constexpr uintptr_t kBackgroundBit = uintptr_t{1} << 40;

// Answers of the scans and the changing callbacks: an id that names no foreground element, an
// unusable argument, and memory that ran out, the last given only by guarded.
constexpr EDError kBadElement = 1;
constexpr EDError kBadValue = 2;
constexpr EDError kNoMemory = 3;

// Stands in when a tool gives a null or empty surface name, and when a polygon's surface tag lies
// outside the scene's tag list.
const char kDefaultSurface[] = "Default";

// How often the page mapper hears how far the points have come.
constexpr uint32_t kPointsPerProgress = 1u << 14;

// The other fields mean something only when valid is true; a default-made one is the answer for a
// bad id.
struct ElementRef {
  bool valid = false;
  bool background = false;
  uint32_t index = 0;
};

// Foreground index 0 becomes 1 and background index 5 becomes 2^40 + 6. The largest 32-bit index
// gives 2^32, still far below the background bit, so the two ranges cannot meet.
uintptr_t packId(bool background, uint32_t index) {
  return (background ? kBackgroundBit : 0) + uintptr_t{index} + 1;
}

ElementRef unpackId(const void *id) {
  const uintptr_t raw = reinterpret_cast<uintptr_t>(id);
  // The sum runs left to right in uintptr_t, so the + 1 cannot wrap as it would in 32 bits. This
  // bounds the background range from above; the gap between the two ranges is caught by the index
  // test below.
  if (raw == 0 || raw > kBackgroundBit + std::numeric_limits<uint32_t>::max() + 1) return {};
  // An id of exactly 2^40 counts as foreground here, gives index 2^40 - 1 and is then refused as
  // too large.
  const bool background = raw > kBackgroundBit;
  const uintptr_t index = (background ? raw - kBackgroundBit : raw) - 1;
  if (index > std::numeric_limits<uint32_t>::max()) return {};
  return {true, background, static_cast<uint32_t>(index)};
}

LWPntID pointId(bool background, uint32_t index) {
  return reinterpret_cast<LWPntID>(packId(background, index));
}
LWPolID polygonId(bool background, uint32_t index) {
  return reinterpret_cast<LWPolID>(packId(background, index));
}

bool inMask(int layers, int layer) { return (layers & layer) != 0; }

// held == text in one pass and no call: a build compares a tool's names to
// the ones it used last tens of millions of times. A held text with a NUL
// inside equals no C string.
bool sameText(const std::string &held, const char *text) {
  // Stopping at the first difference or NUL keeps the reads inside text: held "ab" against "a"
  // ends at the terminator. Held "a" against "ab" passes the loop and fails on the last test. The
  // text must not be null.
  for (size_t i = 0; i < held.size(); ++i) {
    if (text[i] != held[i] || text[i] == '\0') return false;
  }
  return text[held.size()] == '\0';
}

// Room for the vector to grow by what it grew since it was markedSize long,
// that many times more; at least as much as the vector holds now.
// False when that room cannot be had.
template <typename Vector>
bool reserveGrowth(Vector &vector, size_t markedSize, double repeats) {
  // A vector now shorter than its mark counts as no growth instead of wrapping. Marked at 1000,
  // now 1500 long and with 9 repeats, it gets room for 1500 + 500 * 9 = 6000 elements.
  const double growth = static_cast<double>(vector.size() - std::min(markedSize, vector.size()));
  const double wanted = static_cast<double>(vector.size()) + growth * repeats;
  // Computing in double avoids integer overflow, and the negated comparison also refuses NaN and
  // infinity. Staying below max_size means reserve has no cause to throw std::length_error, which
  // the catch below would not take.
  if (!(wanted < static_cast<double>(vector.max_size()))) return false;
  try {
    vector.reserve(static_cast<size_t>(wanted));
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

}  // namespace

// The C entry points of the MeshEditOp; each finds its MeshEditState through
// the op's state handle.
struct EditStateCallbacks {
  // Reverses the cast made in the constructor, so the MeshEditState must stay at the same address
  // for as long as the tool holds the op.
  static MeshEditState &self(EDStateRef state) { return *reinterpret_cast<MeshEditState *>(state); }

  // An operation that allocates, answering refusal instead of letting
  // std::bad_alloc unwind through the tool's code.
  template <auto operation, auto refusal, typename... Arguments>
  static auto guarded(EDStateRef state, Arguments... arguments)
      -> decltype(operation(state, arguments...)) {
    MeshEditState &s = self(state);
    // The refusal is lasting: after one failure every wrapped operation is turned down without
    // being tried, even if memory has become free since, so the mesh does not go on growing with
    // pieces left out.
    if (s.outOfMemory_) return refusal;
    try {
      return operation(state, arguments...);
    } catch (const std::bad_alloc &) {
      s.outOfMemory_ = true;
      return refusal;
    }
  }

  // Null when the background is asked for and there is none; the foreground is always there.
  static const Layer *layerOf(const MeshEditState &s, bool background) {
    return background ? s.background_ : &s.foreground_;
  }

  // The point or polygon an id names, or null when it names none.
  static const Layer *pointLayer(const MeshEditState &s, LWPntID id, uint32_t &index) {
    // The index is written only when the id names an element. Since ids hold indices and not
    // addresses, they stay usable when the layer's vectors grow and move.
    const ElementRef ref = unpackId(id);
    if (!ref.valid) return nullptr;
    const Layer *layer = layerOf(s, ref.background);
    if (!layer || ref.index >= layer->points.size()) return nullptr;
    index = ref.index;
    return layer;
  }
  static const Layer *polygonLayer(const MeshEditState &s, LWPolID id, uint32_t &index) {
    const ElementRef ref = unpackId(id);
    if (!ref.valid) return nullptr;
    const Layer *layer = layerOf(s, ref.background);
    if (!layer || ref.index >= layer->polygons.size()) return nullptr;
    index = ref.index;
    return layer;
  }
  // Only the foreground may be changed.
  static bool foregroundPoint(const MeshEditState &s, LWPntID id, uint32_t &index) {
    // Compares layer addresses, so a null answer and a background element both fail. For a
    // background element the index has been written all the same; use it only after true.
    return pointLayer(s, id, index) == &s.foreground_;
  }
  static bool foregroundPolygon(const MeshEditState &s, LWPolID id, uint32_t &index) {
    return polygonLayer(s, id, index) == &s.foreground_;
  }

  static const char *surfaceOf(const MeshEditState &s, const ScenePolygon &polygon) {
    const int32_t tag = polygon.surfaceTag;
    if (tag < 0 || static_cast<size_t>(tag) >= s.scene_.tags.size()) return kDefaultSurface;
    return s.scene_.tagName(tag).c_str();
  }

  static void fillPolygonInfo(const MeshEditState &s, const Layer &layer, bool background,
                              uint32_t index, EDPolygonInfo &info, std::vector<LWPntID> &points) {
    const ScenePolygon &polygon = layer.polygons[index];
    const uint32_t *corners = layer.cornersOf(polygon);
    // The caller owns this vector and info.points refers to its storage, so the record holds only
    // until the next fill with the same vector. Corner indices are local to the layer, hence the
    // ids take that layer's background flag.
    points.resize(polygon.cornerCount);
    for (uint32_t i = 0; i < polygon.cornerCount; ++i) points[i] = pointId(background, corners[i]);
    info.pol = polygonId(background, index);
    info.flags = polygon.selected ? EDDF_SELECT : 0;
    info.numPnts = static_cast<int>(polygon.cornerCount);
    info.points = points.data();
    info.surface = surfaceOf(s, polygon);
    info.type = polygon.type;
  }

  // The chosen map's value of a point, in the point's own layer.
  static float *chosenValue(MeshEditState &s, const Layer &layer, uint32_t index) {
    // Searched by type and name for each point instead of through a kept pointer: the point may be
    // in either layer, and making a map may move the others.
    if (!s.mapChoice_.chosen) return nullptr;
    for (const VertexMap &map : layer.vertexMaps) {
      if (map.type == s.mapChoice_.type && map.name == s.mapChoice_.name) {
        // The record's vmapVec is writable by the contract; the tool only reads it.
        return const_cast<float *>(map.find(index));
      }
    }
    return nullptr;
  }

  static void fillPointInfo(MeshEditState &s, const Layer &layer, bool background, uint32_t index,
                            EDPointInfo &info) {
    const Position &p = layer.points[index];
    info.pnt = pointId(background, index);
    // Points carry no selection, which agrees with pointCount answering 0 for EDCOUNT_SELECT.
    info.flags = 0;
    info.position[0] = p[0];
    info.position[1] = p[1];
    info.position[2] = p[2];
    info.vmapVec = chosenValue(s, layer, index);
  }

  // ---- Counts and scans

  static int pointCount(EDStateRef state, int layers, int mode) {
    const MeshEditState &s = self(state);
    if (mode == EDCOUNT_SELECT) return 0;
    size_t n = 0;
    if (inMask(layers, OPLYR_FG)) n += s.foreground_.points.size();
    if (inMask(layers, OPLYR_BG) && s.background_) n += s.background_->points.size();
    // The interface counts in int, so a larger total is held at the largest int instead of turning
    // negative.
    return static_cast<int>(std::min<size_t>(n, std::numeric_limits<int>::max()));
  }

  static size_t countPolygons(const Layer &layer, int mode) {
    // Any mode other than EDCOUNT_SELECT counts all polygons.
    if (mode != EDCOUNT_SELECT) return layer.polygons.size();
    size_t n = 0;
    for (const ScenePolygon &polygon : layer.polygons) n += polygon.selected ? 1 : 0;
    return n;
  }

  static int polyCount(EDStateRef state, int layers, int mode) {
    const MeshEditState &s = self(state);
    size_t n = 0;
    if (inMask(layers, OPLYR_FG)) n += countPolygons(s.foreground_, mode);
    if (inMask(layers, OPLYR_BG) && s.background_) n += countPolygons(*s.background_, mode);
    return static_cast<int>(std::min<size_t>(n, std::numeric_limits<int>::max()));
  }

  static EDError scanLayerPoints(MeshEditState &s, const Layer &layer, bool background,
                                 EDPointScanFunc *scan, void *userData) {
    EDPointInfo info{};
    // The count is fixed before the first call, so points that the scan function adds are not
    // visited and cannot keep the loop running. The one record is refilled for each point, so the
    // function must copy what it wants to keep.
    const size_t count = layer.points.size();
    for (size_t i = 0; i < count; ++i) {
      fillPointInfo(s, layer, background, static_cast<uint32_t>(i), info);
      if (const EDError error = scan(userData, &info); error != EDERR_NONE) return error;
    }
    return EDERR_NONE;
  }

  static EDError pointScan(EDStateRef state, EDPointScanFunc *scan, void *userData, int layers) {
    MeshEditState &s = self(state);
    if (!scan) return kBadValue;
    if (inMask(layers, OPLYR_FG)) {
      // The foreground goes first, and an error from its scan is passed on unchanged without
      // starting on the background.
      if (const EDError e = scanLayerPoints(s, s.foreground_, false, scan, userData)) return e;
    }
    if (inMask(layers, OPLYR_BG) && s.background_) {
      return scanLayerPoints(s, *s.background_, true, scan, userData);
    }
    return EDERR_NONE;
  }

  static EDError scanLayerPolygons(MeshEditState &s, const Layer &layer, bool background,
                                   EDPolyScanFunc *scan, void *userData) {
    EDPolygonInfo info{};
    // One corner list serves the whole scan, so the ids in info.points hold only during the call
    // that receives them.
    std::vector<LWPntID> points;
    const size_t count = layer.polygons.size();
    for (size_t i = 0; i < count; ++i) {
      fillPolygonInfo(s, layer, background, static_cast<uint32_t>(i), info, points);
      if (const EDError error = scan(userData, &info); error != EDERR_NONE) return error;
    }
    return EDERR_NONE;
  }

  static EDError polyScan(EDStateRef state, EDPolyScanFunc *scan, void *userData, int layers) {
    MeshEditState &s = self(state);
    if (!scan) return kBadValue;
    if (inMask(layers, OPLYR_FG)) {
      if (const EDError e = scanLayerPolygons(s, s.foreground_, false, scan, userData)) return e;
    }
    if (inMask(layers, OPLYR_BG) && s.background_) {
      return scanLayerPolygons(s, *s.background_, true, scan, userData);
    }
    return EDERR_NONE;
  }

  // ---- Element records

  static EDPointInfo *pointInfo(EDStateRef state, LWPntID id) {
    MeshEditState &s = self(state);
    uint32_t index = 0;
    const Layer *layer = pointLayer(s, id, index);
    if (!layer) return nullptr;
    // The answer points to a record inside the state, which the next pointInfo call overwrites.
    // Scans fill a record of their own, so asking for a point during a scan does not disturb the
    // scan's record.
    fillPointInfo(s, *layer, layer != &s.foreground_, index, s.pointRecord_);
    return &s.pointRecord_;
  }

  static EDPolygonInfo *polyInfo(EDStateRef state, LWPolID id) {
    MeshEditState &s = self(state);
    uint32_t index = 0;
    const Layer *layer = polygonLayer(s, id, index);
    if (!layer) return nullptr;
    // As with pointInfo, the record and its corner list are the state's own and last until the
    // next polyInfo call.
    fillPolygonInfo(s, *layer, layer != &s.foreground_, index, s.polygonRecord_,
                    s.polygonRecordPoints_);
    return &s.polygonRecord_;
  }

  static int polyNormal(EDStateRef state, LWPolID id, double normal[3]) {
    const MeshEditState &s = self(state);
    // Cleared first, so each answer of 0 leaves a zero vector behind.
    normal[0] = normal[1] = normal[2] = 0.0;
    uint32_t index = 0;
    const Layer *layer = polygonLayer(s, id, index);
    if (!layer) return 0;
    const ScenePolygon &polygon = layer->polygons[index];
    if (polygon.cornerCount < 3) return 0;
    const uint32_t *corners = layer->cornersOf(polygon);
    const Position &v0 = layer->points[corners[0]];
    const Position &v1 = layer->points[corners[1]];
    const Position &vLast = layer->points[corners[polygon.cornerCount - 1]];
    const double a[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    const double b[3] = {vLast[0] - v0[0], vLast[1] - v0[1], vLast[2] - v0[2]};
    // The cross product of the edges from the first corner to the second and to the last. Corners
    // (0,0,0), (0,0,1), (1,0,0) give (0,1,0). Only these three corners count, so the other corners
    // of a bent polygon have no influence.
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Zero length means the three corners lie on a line or coincide. The negated comparison also
    // catches NaN, and the second test an overflow to infinity, before either could reach the
    // division.
    if (!(length > 0.0) || !std::isfinite(length)) return 0;
    for (int i = 0; i < 3; ++i) normal[i] = c[i] / length;
    return 1;
  }

  // ---- Additions, all into the foreground

  static LWPntID addPoint(EDStateRef state, const double position[3]) {
    MeshEditState &s = self(state);
    // Stopping here keeps every index, and the number of points itself, within 32 bits.
    if (!position || s.foreground_.points.size() >= std::numeric_limits<uint32_t>::max()) {
      return nullptr;
    }
    const uint32_t index = s.foreground_.addPoint({position[0], position[1], position[2]});
    ++s.pointsAdded_;
    // Tested on the index in the layer, so a report is due at indices 0, 16384, 32768 and so on,
    // whatever the layer held at the start.
    if (index % kPointsPerProgress == 0) s.notePointsFilled();
    return pointId(false, index);
  }

  static int32_t cachedTag(MeshEditState &s, MeshEditState::TagCache &cache, const char *text) {
    if (cache.index == kNoTag || !sameText(cache.text, text)) {
      // The text is replaced before its index. Should tagIndex run out of memory in between, the
      // two no longer match, but guarded then refuses the later calls that would read the cache.
      cache.text = text;
      cache.index = s.scene_.tagIndex(cache.text);
    }
    return cache.index;
  }

  // A new surface name also gets its surface record, so that writers have a
  // colour for it.
  static int32_t surfaceTag(MeshEditState &s, const char *surface) {
    const char *name = (surface && *surface) ? surface : kDefaultSurface;
    // The usual case of a repeated surface name ends here, without searching the scene's surfaces.
    if (s.surfaceCache_.index != kNoTag && sameText(s.surfaceCache_.text, name)) {
      return s.surfaceCache_.index;
    }
    // Must be asked before the next line, which makes the surface when it is missing. The new tag
    // waits in uncolouredSurfaces_ for colourNewSurface.
    const bool created = !s.scene_.findSurface(name);
    s.scene_.surface(name);
    const int32_t tag = cachedTag(s, s.surfaceCache_, name);
    if (created) s.uncolouredSurfaces_.push_back(tag);
    return tag;
  }

  // A new surface takes the colour that the first COLR tag on one of its polygons names.
  static void colourNewSurface(MeshEditState &s, const ScenePolygon &polygon, const char *tag) {
    auto &pending = s.uncolouredSurfaces_;
    const auto found = std::find(pending.begin(), pending.end(), polygon.surfaceTag);
    if (found == pending.end()) return;
    // Removed before the name is tried, so a first tag that names no known colour also uses up the
    // chance, and later COLR tags leave the surface's colour alone.
    pending.erase(found);
    std::array<float, 3> colour{};
    if (namedColour(tag, colour)) {
      s.scene_.surface(s.scene_.tagName(polygon.surfaceTag)).colour = colour;
    }
  }

  static LWPolID addFace(EDStateRef state, const char *surface, int numPnts,
                         const LWPntID *points) {
    MeshEditState &s = self(state);
    Layer &layer = s.foreground_;
    // The sign is tested before the casts to size_t, where a negative count would become huge. The
    // corner total is limited too, so that positions in the shared corner list fit in 32 bits.
    if (numPnts <= 0 || !points || layer.polygons.size() >= std::numeric_limits<uint32_t>::max() ||
        layer.corners.size() + static_cast<size_t>(numPnts) > std::numeric_limits<uint32_t>::max()) {
      return nullptr;
    }
    s.cornerScratch_.resize(static_cast<size_t>(numPnts));
    for (int i = 0; i < numPnts; ++i) {
      // All corners are resolved into the scratch list before the layer or scene is touched, so
      // one null, unknown or background point refuses the face and leaves no half-made polygon or
      // unused surface.
      if (!foregroundPoint(s, points[i], s.cornerScratch_[static_cast<size_t>(i)])) return nullptr;
    }
    const int32_t tag = surfaceTag(s, surface);
    const uint32_t index = layer.addPolygon(LWPOLTYPE_FACE, s.cornerScratch_.data(),
                                            static_cast<uint32_t>(numPnts), tag, false);
    ++s.polygonsAdded_;
    return polygonId(false, index);
  }

  static EDError polTag(EDStateRef state, LWPolID id, LWID tagType, const char *tag) {
    MeshEditState &s = self(state);
    uint32_t index = 0;
    if (!foregroundPolygon(s, id, index)) return kBadElement;
    if (!tag) return kBadValue;
    ScenePolygon &polygon = s.foreground_.polygons[index];
    switch (tagType) {
      // Goes through surfaceTag so that a new name gets its record here too, and an empty one
      // becomes the default surface. The polygon reference stays good, as only the scene's tags
      // and surfaces can grow.
      case LWPTAG_SURF: polygon.surfaceTag = surfaceTag(s, tag); return EDERR_NONE;
      case LWPTAG_COLR:
        // Colour and part names share one cache entry, apart from the surface's, so setting
        // surface and colour in turn does not push either out.
        polygon.colourTag = cachedTag(s, s.tagCache_, tag);
        if (!s.uncolouredSurfaces_.empty()) colourNewSurface(s, polygon, tag);
        return EDERR_NONE;
      case LWPTAG_PART: polygon.partTag = cachedTag(s, s.tagCache_, tag); return EDERR_NONE;
      default: return kBadValue;
    }
  }

  static bool validMapArguments(const char *name, int dim, const float *value) {
    return name && *name && dim >= 1 && dim <= 4 && value;
  }

  static EDError pntVMap(EDStateRef state, LWPntID pnt, LWID type, const char *name, int dim,
                         const float *value) {
    MeshEditState &s = self(state);
    uint32_t index = 0;
    if (!foregroundPoint(s, pnt, index)) return kBadElement;
    if (!validMapArguments(name, dim, value)) return kBadValue;
    VertexMap &map = foregroundVertexMap(s, type, name, dim);
    // An existing map keeps the dimension it was made with. A call with another one is refused,
    // because the value array holds dim floats and the map stores its own width.
    if (map.dimension != dim) return kBadValue;
    map.set(index, value);
    return EDERR_NONE;
  }

  // One of the two maps found last, or null.
  static VertexMap *recentVertexMap(MeshEditState &s, LWID type, const char *name) {
    std::vector<VertexMap> &maps = s.foreground_.vertexMaps;
    for (const size_t recent : s.recentVertexMaps_) {
      // The slots hold indices, not addresses, so they survive the vector moving; the bounds test
      // covers a slot that does not point to an existing map. The type is compared first as the
      // cheaper test.
      if (recent < maps.size() && maps[recent].type == type && sameText(maps[recent].name, name)) {
        return &maps[recent];
      }
    }
    return nullptr;
  }

  // The foreground's map of that type and name, made when missing. A tool
  // sets a point's UV and then its weight, point after point, so the two maps
  // found last are tried first and each value costs one name comparison.
  static VertexMap &foregroundVertexMap(MeshEditState &s, LWID type, const char *name, int dim) {
    if (VertexMap *recent = recentVertexMap(s, type, name)) return *recent;
    std::vector<VertexMap> &maps = s.foreground_.vertexMaps;
    const auto same = [&](const VertexMap &map) { return map.type == type && map.name == name; };
    const size_t found = static_cast<size_t>(std::find_if(maps.begin(), maps.end(), same) - maps.begin());
    // A missing map is appended, so its index is the old size, which found already equals. The
    // returned reference lasts only until another map is made.
    if (found == maps.size()) s.foreground_.vertexMap(type, name, dim);
    // The older slot drops out. After a first UV and weight the slots hold weight and UV, and
    // later points find both without reordering them.
    s.recentVertexMaps_[1] = s.recentVertexMaps_[0];
    s.recentVertexMaps_[0] = found;
    return maps[found];
  }

  static EDError pntVPMap(EDStateRef state, LWPntID pnt, LWPolID pol, LWID type, const char *name,
                          int dim, const float *value) {
    MeshEditState &s = self(state);
    uint32_t point = 0;
    uint32_t polygon = 0;
    // Both ids must be in the foreground, since the value is stored under the pair of point and
    // polygon.
    if (!foregroundPoint(s, pnt, point) || !foregroundPolygon(s, pol, polygon)) return kBadElement;
    if (!validMapArguments(name, dim, value)) return kBadValue;
    for (DiscontinuousMap &map : s.foreground_.discontinuousMaps) {
      if (map.type != type || map.name != name) continue;
      if (map.dimension != dim) return kBadValue;
      map.set(point, polygon, value);
      return EDERR_NONE;
    }
    s.foreground_.discontinuousMap(type, name, dim).set(point, polygon, value);
    return EDERR_NONE;
  }

  // The handle is the map itself when either layer has it; the choice stands
  // even when neither has it yet, so a map the tool makes later is read.
  static void *pointVSet(EDStateRef state, void *, LWID type, const char *name) {
    MeshEditState &s = self(state);
    // A null name ends the choice, after which point records carry a null vmapVec.
    s.mapChoice_.chosen = name != nullptr;
    s.mapChoice_.type = type;
    s.mapChoice_.name = name ? name : "";
    if (!name) return nullptr;
    // The foreground's map is preferred. chosenValue goes by the stored type and name, not by this
    // handle, so reading does not depend on the map staying where it is.
    const VertexMap *map = s.foreground_.findVertexMap(type, s.mapChoice_.name);
    if (!map && s.background_) map = s.background_->findVertexMap(type, s.mapChoice_.name);
    return const_cast<VertexMap *>(map);
  }
};

// To be called before the work whose growth is to be repeated; reserveRepeats compares the sizes
// then with these. Maps are matched by their position in the lists.
void MeshEditState::markGrowth() {
  const Layer &layer = foreground_;
  growthMark_.points = layer.points.size();
  growthMark_.corners = layer.corners.size();
  growthMark_.polygons = layer.polygons.size();
  growthMark_.vertexMapEntries.clear();
  for (const VertexMap &map : layer.vertexMaps) growthMark_.vertexMapEntries.push_back(map.size());
  growthMark_.discontinuousMapEntries.clear();
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    growthMark_.discontinuousMapEntries.push_back(map.size());
  }
}

namespace {

// The room of a vector past what it holds.
template <typename Vector>
PageMapper::Range room(const Vector &vector) {
  // In bytes: 10 elements of 4 bytes in a capacity of 16 give a range that starts 40 bytes in and
  // is 24 long. A full vector gives an empty range.
  const size_t used = vector.size() * sizeof(*vector.data());
  return {reinterpret_cast<const char *>(vector.data()) + used,
          vector.capacity() * sizeof(*vector.data()) - used};
}

}  // namespace

// The mapper works on raw addresses inside the layer's vectors, which the layer's owner may move
// or free once this object is gone, so it is stopped first.
MeshEditState::~MeshEditState() { pageMapper_.stop(); }

void MeshEditState::notePointsFilled() {
  const std::vector<Position> &points = foreground_.points;
  // Both figures count from the length at mapping, and the minimum keeps them from wrapping below
  // zero. Mapped at 1000 points with a capacity of 6000, a layer of 3500 reports 2500 of 5000.
  const size_t filled = points.size() - std::min(points.size(), pointsAtMapping_);
  pageMapper_.reached(filled, points.capacity() - std::min(points.capacity(), pointsAtMapping_));
}

// The ranges are addresses as of now, so this must follow the last reserve; a vector that moves
// afterwards leaves its range behind. Discontinuous maps get reserved room but no range here.
void MeshEditState::mapRoom() {
  const Layer &layer = foreground_;
  pointsAtMapping_ = layer.points.size();
  std::vector<PageMapper::Range> ranges{room(layer.points), room(layer.corners),
                                        room(layer.polygons)};
  for (const VertexMap &map : layer.vertexMaps) {
    for (const PageMapper::Range range :
         {room(map.entryPoint), room(map.entryValues), room(map.entryOfPoint)}) {
      ranges.push_back(range);
    }
  }
  pageMapper_.start(std::move(ranges));
}

bool MeshEditState::reserveRepeats(double repeats) {
  // Zero, negative and NaN all mean nothing to repeat, which counts as success and starts no
  // mapping.
  if (!(repeats > 0)) return true;
  bool made = true;
  Layer &layer = foreground_;
  const GrowthMark &mark = growthMark_;
  // The &= does not short-circuit, so each vector gets its try even after another was refused. A
  // refused vector keeps its contents and can still grow in the ordinary way.
  made &= reserveGrowth(layer.points, mark.points, repeats);
  made &= reserveGrowth(layer.corners, mark.corners, repeats);
  made &= reserveGrowth(layer.polygons, mark.polygons, repeats);
  for (size_t m = 0; m < layer.vertexMaps.size(); ++m) {
    VertexMap &map = layer.vertexMaps[m];
    // A map made after the mark has no recorded size and counts as grown from nothing.
    const size_t entries = m < mark.vertexMapEntries.size() ? mark.vertexMapEntries[m] : 0;
    const size_t width = map.width();
    made &= reserveGrowth(map.entryPoint, entries, repeats);
    // Values lie width to an entry, so the mark is scaled: 200 entries of width 2 started at 400
    // floats.
    made &= reserveGrowth(map.entryValues, entries * width, repeats);
    // This table runs by point and not by entry, so the points' mark is its starting length,
    // limited to its present size because a map need not reach the last point.
    made &=
        reserveGrowth(map.entryOfPoint, std::min(mark.points, map.entryOfPoint.size()), repeats);
  }
  for (size_t m = 0; m < layer.discontinuousMaps.size(); ++m) {
    DiscontinuousMap &map = layer.discontinuousMaps[m];
    const size_t entries =
        m < mark.discontinuousMapEntries.size() ? mark.discontinuousMapEntries[m] : 0;
    const size_t width = map.width();
    made &= reserveGrowth(map.entryPoint, entries, repeats);
    made &= reserveGrowth(map.entryPolygon, entries, repeats);
    made &= reserveGrowth(map.entryValues, entries * width, repeats);
    made &= reserveGrowth(map.nextEntryOfSamePolygon, entries, repeats);
    // Likewise a table by polygon, so it is measured from the polygons' mark.
    made &= reserveGrowth(map.firstEntryOfPolygon,
                          std::min(mark.polygons, map.firstEntryOfPolygon.size()), repeats);
  }
  // Mapping starts only when all the room was granted; on false, the reservations that did succeed
  // stay in place.
  if (made) mapRoom();
  return made;
}

MeshEditState::MeshEditState(Scene &scene, Layer &foreground, const Layer *background)
    : scene_(scene), foreground_(foreground), background_(background) {
  // The background may be null, and the callbacks only read from it.
  op_.state = reinterpret_cast<EDStateRef>(this);
  op_.pointCount = EditStateCallbacks::pointCount;
  op_.polyCount = EditStateCallbacks::polyCount;
  op_.pointScan = EditStateCallbacks::pointScan;
  op_.polyScan = EditStateCallbacks::polyScan;
  op_.pointInfo = EditStateCallbacks::pointInfo;
  op_.polyInfo = EditStateCallbacks::polyInfo;
  op_.polyNormal = EditStateCallbacks::polyNormal;
  using C = EditStateCallbacks;
  // Wrapped are the operations that add to or change the stored data, each with its refusal: null
  // for ids and handles, kNoMemory for error codes. The argument types are spelled out so that
  // each instance has the signature its slot in the op expects.
  op_.addPoint = C::guarded<C::addPoint, nullptr, const double *>;
  op_.addFace = C::guarded<C::addFace, nullptr, const char *, int, const LWPntID *>;
  op_.polTag = C::guarded<C::polTag, kNoMemory, LWPolID, LWID, const char *>;
  op_.pntVMap = C::guarded<C::pntVMap, kNoMemory, LWPntID, LWID, const char *, int, const float *>;
  op_.pointVSet = C::guarded<C::pointVSet, nullptr, void *, LWID, const char *>;
  op_.pntVPMap =
      C::guarded<C::pntVPMap, kNoMemory, LWPntID, LWPolID, LWID, const char *, int, const float *>;
}
