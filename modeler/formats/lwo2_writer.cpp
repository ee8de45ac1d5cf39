#include "formats/lwo2_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/block_encoder.h"
#include "formats/buffered_writer.h"
#include "formats/lwo2_chunks.h"
#include "formats/shared_work.h"
#include "formats/writer_threads.h"

namespace {

// ---------------------------------------------------------------- values

// LWO2 is big-endian. Values are turned in a register and stored whole: bytes
// put one by one and then copied out as a word stall the store forwarding.
uint16_t bigEndian16(uint32_t value) {
  const auto half = static_cast<uint16_t>(value);
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap16(half);
  return half;
}

uint32_t bigEndian32(uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(value);
  return value;
}

template <typename Out>
void putU2(Out &out, uint32_t value) {
  const uint16_t stored = bigEndian16(value);
  out.write(&stored, 2);
}

template <typename Out>
void putU4(Out &out, uint32_t value) {
  const uint32_t stored = bigEndian32(value);
  out.write(&stored, 4);
}

template <typename Out>
void putF4(Out &out, float value) { putU4(out, std::bit_cast<uint32_t>(value)); }

template <typename Out>
void putVx(Out &out, uint32_t index) {
  if (index < kLwoShortIndexLimit) {
    putU2(out, index);
  } else {
    putU4(out, 0xFF000000u | index);
  }
}

template <typename Out>
void putS0(Out &out, const std::string &text) {
  out.write(text.c_str(), text.size() + 1);
  if ((text.size() + 1) & 1) out.put('\0');
}

template <typename Out>
void putVector(Out &out, const Position &position) {
  uint32_t stored[3];
  for (size_t axis = 0; axis < 3; ++axis) {
    stored[axis] = bigEndian32(std::bit_cast<uint32_t>(static_cast<float>(position[axis])));
  }
  out.write(stored, sizeof stored);
}

// A chunk whose length is filled in once its body is written; odd bodies get a pad byte.
class ChunkScope {
 public:
  ChunkScope(BufferedWriter &out, LWID id) : out_(out) {
    putU4(out, id);
    lengthOffset_ = out.offset();
    putU4(out, 0);
  }
  ~ChunkScope() {
    const uint64_t length = out_.offset() - lengthOffset_ - 4;
    const uint32_t stored =
        bigEndian32(static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX)));
    out_.overwrite(lengthOffset_, &stored, 4);
    if (length & 1) out_.put('\0');
  }

 private:
  BufferedWriter &out_;
  uint64_t lengthOffset_ = 0;
};

// Points take 12 bytes, map entries, polygons and tags a few more.
constexpr size_t kItemsPerBlock = size_t{1} << 17;

// ---------------------------------------------------------------- limits

std::string layerName(const Layer &layer) { return "layer " + std::to_string(layer.number); }

// The first index below count for which ok(index) fails, or count: asked on
// the writer threads block by block, so that the checks of a field of
// millions of polygons do not hold up the one thread that writes.
template <typename Ok>
size_t firstFailure(size_t count, const Ok &ok) {
  std::vector<size_t> firstInBlock(blocksOf(count, kItemsPerBlock), count);
  forEachBlock(count, kItemsPerBlock, writerThreads(), [&](size_t block, size_t begin, size_t end) {
    for (size_t index = begin; index < end; ++index) {
      if (!ok(index)) {
        firstInBlock[block] = index;
        return;
      }
    }
  });
  const auto failed = std::find_if(firstInBlock.begin(), firstInBlock.end(),
                                   [&](size_t index) { return index != count; });
  return failed == firstInBlock.end() ? count : *failed;
}

bool checkPolygon(const Scene &scene, const Layer &layer, size_t index, std::string &problem) {
  const ScenePolygon &polygon = layer.polygons[index];
  const auto where = [&] { return layerName(layer) + ", polygon " + std::to_string(index); };
  if (polygon.cornerCount > kLwoMaxCorners) {
    problem = where() + " has " + std::to_string(polygon.cornerCount) +
              " corners; LWO2 allows at most 1023";
    return false;
  }
  const uint32_t *corners = layer.cornersOf(polygon);
  for (uint32_t corner = 0; corner < polygon.cornerCount; ++corner) {
    if (corners[corner] >= layer.points.size()) {
      problem = where() + " refers to a missing point";
      return false;
    }
  }
  for (int32_t tag : {polygon.surfaceTag, polygon.partTag, polygon.colourTag}) {
    if (tag != kNoTag && (tag < 0 || static_cast<size_t>(tag) >= scene.tags.size())) {
      problem = where() + " has a tag that is not in the tag list";
      return false;
    }
  }
  return true;
}

// The first polygon that fails, in polygon order, names the problem.
bool checkPolygons(const Scene &scene, const Layer &layer, std::string &problem) {
  const size_t failed = firstFailure(layer.polygons.size(), [&](size_t index) {
    std::string unused;
    return checkPolygon(scene, layer, index, unused);
  });
  return failed == layer.polygons.size() || checkPolygon(scene, layer, failed, problem);
}

bool checkMaps(const Layer &layer, std::string &problem) {
  for (const VertexMap &map : layer.vertexMaps) {
    const bool pointsExist = map.pointsCovered() <= layer.points.size();
    if (map.dimension < 0 || map.dimension > 0xFFFF || !pointsExist) {
      problem = layerName(layer) + ": map \"" + map.name + "\" cannot be written";
      return false;
    }
  }
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    const bool entriesExist = firstFailure(map.size(), [&](size_t entry) {
      return map.entryPoint[entry] < layer.points.size() &&
             map.entryPolygon[entry] < layer.polygons.size();
    }) == map.size();
    if (map.dimension < 0 || map.dimension > 0xFFFF || !entriesExist) {
      problem = layerName(layer) + ": per-polygon map \"" + map.name + "\" cannot be written";
      return false;
    }
  }
  return true;
}

bool checkLayer(const Scene &scene, const Layer &layer, std::string &problem) {
  if (layer.number < 0 || layer.number > 0xFFFF || layer.parent < -1 || layer.parent > 0xFFFF) {
    problem = layerName(layer) + ": LWO2 layer numbers run from 0 to 65535";
    return false;
  }
  return checkPolygons(scene, layer, problem) && checkMaps(layer, problem);
}

bool checkScene(const Scene &scene, std::string &problem) {
  if (scene.tags.size() > 0x10000) {
    problem = std::to_string(scene.tags.size()) + " tags; LWO2 allows at most 65536";
    return false;
  }
  return std::all_of(scene.layers.begin(), scene.layers.end(),
                     [&](const Layer &layer) { return checkLayer(scene, layer, problem); });
}

// ---------------------------------------------------------------- layer parts

// A set of a layer's points, a bit for each.
class PointBits {
 public:
  explicit PointBits(size_t points) : words_((points + 63) / 64, 0) {}
  bool has(uint32_t point) const { return (words_[point / 64] >> (point % 64)) & 1; }
  void add(uint32_t point) { words_[point / 64] |= uint64_t{1} << (point % 64); }
  void remove(uint32_t point) { words_[point / 64] &= ~(uint64_t{1} << (point % 64)); }
  // Adds the points low to high.
  void addSpan(uint32_t low, uint32_t high) {
    const size_t first = low / 64, last = high / 64;
    const uint64_t from = ~uint64_t{0} << (low % 64), to = ~uint64_t{0} >> (63 - high % 64);
    if (first == last) {
      words_[first] |= from & to;
      return;
    }
    words_[first] |= from;
    std::fill(words_.data() + first + 1, words_.data() + last, ~uint64_t{0});
    words_[last] |= to;
  }
  // Empties the words that hold points low to high, which must hold every point of the set.
  void clearSpan(uint32_t low, uint32_t high) {
    std::fill(words_.begin() + low / 64, words_.begin() + high / 64 + 1, uint64_t{0});
  }
  uint64_t word(size_t index) const { return words_[index]; }
  // The first point from `point` on that is not in the set, or `end`, one past the last point.
  size_t firstMissingFrom(size_t point, size_t end) const {
    for (size_t word = point / 64; word * 64 < end; ++word) {
      uint64_t missing = ~words_[word];
      if (word == point / 64) missing &= ~uint64_t{0} << (point % 64);
      if (missing != 0) return std::min(end, word * 64 + static_cast<size_t>(std::countr_zero(missing)));
    }
    return end;
  }

 private:
  std::vector<uint64_t> words_;
};

// The index of each point of a part of scattered points among them, in point
// order: the part's points as bits, and per word from the first the count of
// points in the words before.
struct ScatteredIndex {
  const PointBits *inPart = nullptr;
  size_t firstWord = 0;
  std::vector<uint32_t> before;

  uint32_t local(uint32_t point) const {
    const uint64_t below = inPart->word(point / 64) & ((uint64_t{1} << (point % 64)) - 1);
    return before[point / 64 - firstWord] + static_cast<uint32_t>(std::popcount(below));
  }
};

// What one LAYR chunk holds: a range of the layer's polygons and the points
// they use. Most parts hold a run of consecutive points (a whole layer, or a
// part of a field of blades), which keep their order and are indexed from the
// run's first; a part of scattered points lists them by their index in the
// layer, ascending, and its index gives each of them its index in the part.
struct LayerPart {
  const Layer *layer = nullptr;
  int number = 0;
  int parent = -1;
  std::string name;
  uint32_t polygonBegin = 0;
  uint32_t polygonEnd = 0;
  uint32_t firstPoint = 0;  // of a run
  size_t pointCount = 0;
  const std::vector<uint32_t> *points = nullptr;  // scattered points, else null
  const ScatteredIndex *index = nullptr;

  uint32_t layerPoint(size_t k) const {
    return points ? (*points)[k] : firstPoint + static_cast<uint32_t>(k);
  }
  const Position &point(size_t k) const { return layer->points[layerPoint(k)]; }
  uint32_t local(uint32_t point) const { return points ? index->local(point) : point - firstPoint; }
};

// Cuts a layer that exceeds the limit into parts, front to back. A part takes
// whole polygons in order while its points (the corners, and the points that
// have per-polygon values in those polygons) and its polygons stay within the
// limit; a point shared across a cut goes into both parts. Points that no
// polygon uses fill the last part, then parts of their own. Which points a
// part has, and which any part had, are bits, so that splitting a layer of
// millions of points takes little memory beside it.
//
// While a part is a run of consecutive points, a polygon that uses only the
// run's points and points up to 64 after it is taken without a bit per point:
// the points it adds after the run are kept as a word of bits ahead of it,
// which the run swallows as they close up, and the bits of the part's points
// are set once the part is gathered (or a polygon needs the plain walk). One
// writer thread keeps the plain walk, which gives the same parts.
class LayerSplitter {
 public:
  LayerSplitter(const Layer &layer, uint32_t limit, bool extendRuns)
      : layer_(layer), limit_(limit), extendRuns_(extendRuns), inPart_(layer.points.size()),
        inSomePart_(layer.points.size()) {
    index_.inPart = &inPart_;
  }

  bool done() const {
    return nextPolygon_ == layer_.polygons.size() && nextLoosePoint_ == layer_.points.size();
  }

  // Gathers the next part; false when a polygon alone needs more points than the limit.
  bool gather(std::string &problem) {
    release();
    polygonBegin_ = nextPolygon_;
    while (nextPolygon_ < layer_.polygons.size() && nextPolygon_ - polygonBegin_ < limit_ &&
           (extendsRun(nextPolygon_) || takePolygon(nextPolygon_))) {
      ++nextPolygon_;
    }
    settleRun();
    if (nextPolygon_ == polygonBegin_ && nextPolygon_ < layer_.polygons.size()) {
      problem = layerName(layer_) + ", polygon " + std::to_string(nextPolygon_) +
                " needs more points than one LWO2 layer can index";
      return false;
    }
    if (nextPolygon_ == layer_.polygons.size()) takeLoosePoints();
    if (!isRun()) listScatteredPoints();
    return true;
  }

  uint32_t polygonBegin() const { return polygonBegin_; }
  uint32_t polygonEnd() const { return nextPolygon_; }
  size_t pointCount() const { return count_; }
  uint32_t firstPoint() const { return count_ == 0 ? 0 : low_; }
  // The part's points when they are scattered, else null.
  const std::vector<uint32_t> *scatteredPoints() const { return isRun() ? nullptr : &points_; }
  const ScatteredIndex &index() const { return index_; }

 private:
  bool isRun() const { return count_ == 0 || size_t{high_} - low_ + 1 == count_; }

  void release() {
    if (count_ != 0) inPart_.clearSpan(low_, high_);
    count_ = 0;
    low_ = UINT32_MAX;
    high_ = 0;
    points_.clear();
  }

  void listScatteredPoints() {
    const size_t firstWord = low_ / 64, lastWord = high_ / 64;
    index_.firstWord = firstWord;
    index_.before.clear();
    for (size_t word = firstWord; word <= lastWord; ++word) {
      index_.before.push_back(static_cast<uint32_t>(points_.size()));
      for (uint64_t bits = inPart_.word(word); bits != 0; bits &= bits - 1) {
        points_.push_back(static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits))));
      }
    }
  }

  // The points after the run's last that the polygon uses (its corners and
  // the points of its per-polygon values) as bits from high_ + 1, or false
  // when it uses a point before the run or far after it.
  bool pointsAfterRun(uint32_t polygon, uint64_t &after) const {
    const auto note = [&](uint32_t point) {
      if (point < low_) return false;
      if (point <= high_) return true;
      if (point - high_ > 64) return false;
      after |= uint64_t{1} << (point - high_ - 1);
      return true;
    };
    const ScenePolygon &record = layer_.polygons[polygon];
    const uint32_t *corners = layer_.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      if (!note(corners[k])) return false;
    }
    bool near = true;
    for (const DiscontinuousMap &map : layer_.discontinuousMaps) {
      map.visitEntriesOf(polygon, [&](uint32_t entry) {
        near = note(map.entryPoint[entry]);
        return !near;
      });
      if (!near) return false;
    }
    return true;
  }

  // Takes a polygon near the part's run, as takePolygon would; false, with
  // nothing changed, for any other polygon or one whose points do not fit.
  bool extendsRun(uint32_t polygon) {
    if (!extendRuns_ || count_ == 0 || (ahead_ == 0 && !isRun())) return false;
    uint64_t after = 0;
    if (!pointsAfterRun(polygon, after)) return false;
    size_t added = 0;
    for (uint64_t bits = after & ~ahead_; bits != 0; bits &= bits - 1) ++added;
    if (count_ + added > limit_) return false;
    count_ += added;
    ahead_ |= after;
    const int closed = std::countr_one(ahead_);
    high_ += static_cast<uint32_t>(closed);
    ahead_ = closed == 64 ? 0 : ahead_ >> closed;
    return true;
  }

  // Sets the bits of the points that extendsRun took, and makes the highest of
  // them the part's highest point.
  void settleRun() {
    if (unsettled_ <= high_ && count_ != 0) {
      inPart_.addSpan(unsettled_, high_);
      inSomePart_.addSpan(unsettled_, high_);
    }
    for (uint64_t bits = ahead_; bits != 0; bits &= bits - 1) {
      const uint32_t point = high_ + 1 + static_cast<uint32_t>(std::countr_zero(bits));
      inPart_.add(point);
      inSomePart_.add(point);
    }
    if (ahead_ != 0) high_ += static_cast<uint32_t>(64 - std::countl_zero(ahead_));
    ahead_ = 0;
    unsettled_ = high_ + 1;
  }

  void takeIfNew(uint32_t point) {
    if (inPart_.has(point)) return;
    inPart_.add(point);
    inSomePart_.add(point);
    ++count_;
    low_ = std::min(low_, point);
    high_ = std::max(high_, point);
    added_.push_back(point);
  }

  // Adds the polygon's points to the part, or takes them out again and returns
  // false when they do not fit. They then count as in an earlier part, which
  // is sound: the polygon is the first of the next part, or the split fails.
  bool takePolygon(uint32_t polygon) {
    settleRun();
    const uint32_t low = low_, high = high_;
    added_.clear();
    const ScenePolygon &record = layer_.polygons[polygon];
    const uint32_t *corners = layer_.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) takeIfNew(corners[k]);
    for (const DiscontinuousMap &map : layer_.discontinuousMaps) {
      map.visitEntriesOf(polygon, [&](uint32_t entry) {
        takeIfNew(map.entryPoint[entry]);
        return false;
      });
    }
    if (count_ > limit_) {
      for (uint32_t point : added_) inPart_.remove(point);
      count_ -= added_.size();
      low_ = low;
      high_ = high;
      unsettled_ = high_ + 1;
      return false;
    }
    unsettled_ = high_ + 1;
    return true;
  }

  void takeLoosePoints() {
    for (;;) {
      nextLoosePoint_ = static_cast<uint32_t>(
          inSomePart_.firstMissingFrom(nextLoosePoint_, layer_.points.size()));
      if (nextLoosePoint_ == layer_.points.size() || count_ == limit_) return;
      takeIfNew(nextLoosePoint_++);
    }
  }

  const Layer &layer_;
  const uint32_t limit_;
  const bool extendRuns_;
  PointBits inPart_;
  PointBits inSomePart_;
  size_t count_ = 0;
  uint32_t low_ = UINT32_MAX;  // the lowest and highest point of the part
  uint32_t high_ = 0;
  uint32_t unsettled_ = 0;  // the first point of the run whose bits are not yet set
  uint64_t ahead_ = 0;      // the part's points after high_, bit 0 for high_ + 1; bits not yet set
  std::vector<uint32_t> added_;   // by the polygon being taken
  std::vector<uint32_t> points_;  // of a part of scattered points, ascending
  ScatteredIndex index_;
  uint32_t polygonBegin_ = 0;
  uint32_t nextPolygon_ = 0;
  uint32_t nextLoosePoint_ = 0;
};

// ---------------------------------------------------------------- layer chunks

void writeTags(BufferedWriter &out, const Scene &scene) {
  ChunkScope chunk(out, kIdTags);
  for (const std::string &tag : scene.tags) putS0(out, tag);
}

void writeLayerHeader(BufferedWriter &out, const LayerPart &part) {
  ChunkScope chunk(out, kIdLayr);
  putU2(out, static_cast<uint32_t>(part.number));
  putU2(out, part.layer->flags);
  putVector(out, part.layer->pivot);
  putS0(out, part.name);
  if (part.parent >= 0) putU2(out, static_cast<uint32_t>(part.parent));
}

void writePoints(BufferedWriter &out, BlockEncoder &blocks, const LayerPart &part) {
  ChunkScope chunk(out, kIdPnts);
  blocks.write(out, part.pointCount, [&](auto &sink, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) putVector(sink, part.point(k));
  });
}

// A NaN coordinate is passed over, so that it does not spoil the box, and of
// two equal values the later one is kept (so -0 and +0 land as they come):
// written out as comparisons, the rule is the same on every machine, where
// the library's fmin and fmax differ on signed zeros.
double lowerOf(double low, double value) { return low < value || value != value ? low : value; }
double higherOf(double high, double value) { return high > value || value != value ? high : value; }

struct Box {
  Position low{INFINITY, INFINITY, INFINITY};
  Position high{-INFINITY, -INFINITY, -INFINITY};

  void widen(const Position &lowest, const Position &highest) {
    for (size_t axis = 0; axis < 3; ++axis) {
      low[axis] = lowerOf(low[axis], lowest[axis]);
      high[axis] = higherOf(high[axis], highest[axis]);
    }
  }
};

// Each block's box on the writer threads, then the blocks' boxes in order:
// the later of two equal values still wins, so the box is the one a walk over
// every point gives.
void writeBoundingBox(BufferedWriter &out, const LayerPart &part) {
  std::vector<Box> blockBoxes(blocksOf(part.pointCount, kItemsPerBlock));
  const auto boxBlock = [&](size_t block, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) blockBoxes[block].widen(part.point(k), part.point(k));
  };
  forEachBlock(part.pointCount, kItemsPerBlock, writerThreads(), boxBlock);
  Box box;
  for (const Box &blockBox : blockBoxes) box.widen(blockBox.low, blockBox.high);
  ChunkScope chunk(out, kIdBbox);
  putVector(out, box.low);
  putVector(out, box.high);
}

void writeMapHeader(BufferedWriter &out, LWID type, int dimension, const std::string &name) {
  putU4(out, type);
  putU2(out, static_cast<uint32_t>(dimension));
  putS0(out, name);
}

template <typename Out>
void putMapEntry(Out &out, uint32_t point, const float *values, int dimension) {
  putVx(out, point);
  for (int k = 0; k < dimension; ++k) putF4(out, values[k]);
}

// The part's points from the first up to the last that may have a value in
// the map: a run ascends, so past the map's last point none has.
size_t pointsThatMayHaveValues(const LayerPart &part, const VertexMap &map) {
  if (part.points) return part.pointCount;
  const size_t mapped = map.pointsCovered();
  return std::min(part.pointCount, mapped - std::min<size_t>(part.firstPoint, mapped));
}

// A part that holds every point of its layer (a whole layer always does)
// writes the entries in the order they were set; a part of a split layer in
// the order of its points, so that writing a part costs its own points, not
// the whole map.
void writeVertexMap(BufferedWriter &out, BlockEncoder &blocks, const LayerPart &part,
                    const VertexMap &map) {
  ChunkScope chunk(out, kIdVmap);
  writeMapHeader(out, map.type, map.dimension, map.name);
  const size_t width = map.width();
  if (part.layer->points.size() == part.pointCount) {
    blocks.write(out, map.size(), [&](auto &sink, size_t begin, size_t end) {
      for (size_t entry = begin; entry < end; ++entry) {
        putMapEntry(sink, map.pointOf(entry), map.entryValues.data() + entry * width,
                    map.dimension);
      }
    });
    return;
  }
  blocks.write(out, pointsThatMayHaveValues(part, map), [&](auto &sink, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      const uint32_t point = part.layerPoint(k);
      if (const int32_t entry = map.entryOf(point); entry >= 0) {
        putMapEntry(sink, static_cast<uint32_t>(k),
                    map.entryValues.data() + size_t(entry) * width, map.dimension);
      }
    }
  });
}

// ---------------------------------------------------------------- polygon runs

// One per-polygon map's entries in polygon order, walked run by run.
struct DiscontinuousMapWalk {
  const DiscontinuousMap *map = nullptr;
  std::vector<uint32_t> order;  // entry indices, by polygon, in insertion order within one
  size_t next = 0;

  bool hasEntryBefore(uint32_t polygonEnd) const {
    return next < order.size() && map->entryPolygon[order[next]] < polygonEnd;
  }
};

DiscontinuousMapWalk walkByPolygon(const DiscontinuousMap &map) {
  DiscontinuousMapWalk walk;
  walk.map = &map;
  walk.order.resize(map.size());
  std::iota(walk.order.begin(), walk.order.end(), 0u);
  const auto byPolygon = [&](uint32_t a, uint32_t b) {
    return map.entryPolygon[a] < map.entryPolygon[b];
  };
  if (!std::is_sorted(walk.order.begin(), walk.order.end(), byPolygon)) {
    std::stable_sort(walk.order.begin(), walk.order.end(), byPolygon);
  }
  return walk;
}

void writePolygons(BufferedWriter &out, BlockEncoder &blocks, const LayerPart &part,
                   uint32_t begin, uint32_t end) {
  const Layer &layer = *part.layer;
  ChunkScope chunk(out, kIdPols);
  putU4(out, layer.polygons[begin].type);
  blocks.write(out, end - begin, [&](auto &sink, size_t first, size_t last) {
    for (size_t index = begin + first; index < begin + last; ++index) {
      const ScenePolygon &polygon = layer.polygons[index];
      putU2(sink, polygon.cornerCount);
      const uint32_t *corners = layer.cornersOf(polygon);
      for (uint32_t corner = 0; corner < polygon.cornerCount; ++corner) {
        putVx(sink, part.local(corners[corner]));
      }
    }
  });
}

// Written for a run in which some polygon has a tag of that kind.
void writePolygonTags(BufferedWriter &out, BlockEncoder &blocks, const Layer &layer,
                      uint32_t begin, uint32_t end, LWID type, int32_t ScenePolygon::*tag) {
  const auto tagged = [&](const ScenePolygon &polygon) { return polygon.*tag != kNoTag; };
  ChunkScope chunk(out, kIdPtag);
  putU4(out, type);
  blocks.write(out, end - begin, [&](auto &sink, size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) {
      const ScenePolygon &polygon = layer.polygons[begin + k];
      if (!tagged(polygon)) continue;
      putVx(sink, static_cast<uint32_t>(k));
      putU2(sink, static_cast<uint32_t>(polygon.*tag));
    }
  });
}

void writeDiscontinuousRun(BufferedWriter &out, const LayerPart &part,
                           DiscontinuousMapWalk &walk, uint32_t begin, uint32_t end) {
  const DiscontinuousMap &map = *walk.map;
  if (!walk.hasEntryBefore(end)) return;
  ChunkScope chunk(out, kIdVmad);
  writeMapHeader(out, map.type, map.dimension, map.name);
  for (; walk.hasEntryBefore(end); ++walk.next) {
    const uint32_t entry = walk.order[walk.next];
    putVx(out, part.local(map.entryPoint[entry]));
    putVx(out, map.entryPolygon[entry] - begin);
    const float *values = map.entryValues.data() + size_t{entry} * map.width();
    for (size_t k = 0; k < map.width(); ++k) putF4(out, values[k]);
  }
}

// Consecutive polygons of one type, and which kinds of tag they have: one
// walk over the polygons answers both.
struct PolygonRun {
  uint32_t end = 0;
  bool surfaces = false, parts = false, colours = false;
};

PolygonRun polygonRun(const Layer &layer, uint32_t begin, uint32_t partEnd) {
  PolygonRun run;
  const LWID type = layer.polygons[begin].type;
  for (run.end = begin; run.end < partEnd && layer.polygons[run.end].type == type; ++run.end) {
    const ScenePolygon &polygon = layer.polygons[run.end];
    run.surfaces = run.surfaces || polygon.surfaceTag != kNoTag;
    run.parts = run.parts || polygon.partTag != kNoTag;
    run.colours = run.colours || polygon.colourTag != kNoTag;
  }
  return run;
}

void writePolygonRuns(BufferedWriter &out, BlockEncoder &blocks, const LayerPart &part,
                      std::vector<DiscontinuousMapWalk> &walks) {
  const Layer &layer = *part.layer;
  for (uint32_t begin = part.polygonBegin, end = 0; begin < part.polygonEnd; begin = end) {
    const PolygonRun run = polygonRun(layer, begin, part.polygonEnd);
    end = run.end;
    writePolygons(out, blocks, part, begin, end);
    if (run.surfaces) {
      writePolygonTags(out, blocks, layer, begin, end, LWPTAG_SURF, &ScenePolygon::surfaceTag);
    }
    if (run.parts) writePolygonTags(out, blocks, layer, begin, end, LWPTAG_PART, &ScenePolygon::partTag);
    if (run.colours) {
      writePolygonTags(out, blocks, layer, begin, end, LWPTAG_COLR, &ScenePolygon::colourTag);
    }
    for (DiscontinuousMapWalk &walk : walks) writeDiscontinuousRun(out, part, walk, begin, end);
  }
}

// ---------------------------------------------------------------- layers

// Per-polygon maps with no values in the part get an empty VMAD, so that their names survive.
void writeLayerPart(BufferedWriter &out, BlockEncoder &blocks, const LayerPart &part,
                    std::vector<DiscontinuousMapWalk> &walks) {
  writeLayerHeader(out, part);
  if (part.pointCount != 0) {
    writePoints(out, blocks, part);
    writeBoundingBox(out, part);
  }
  for (const VertexMap &map : part.layer->vertexMaps) writeVertexMap(out, blocks, part, map);
  for (const DiscontinuousMapWalk &walk : walks) {
    if (walk.hasEntryBefore(part.polygonEnd)) continue;
    ChunkScope chunk(out, kIdVmad);
    writeMapHeader(out, walk.map->type, walk.map->dimension, walk.map->name);
  }
  writePolygonRuns(out, blocks, part, walks);
}

std::string continuationName(const Layer &layer, int partNumber) {
  return layer.displayName() + " (" + std::to_string(partNumber) + ")";
}

// The layer as its parts; continuations take the numbers from nextFreeNumber on.
bool writeSplitLayer(BufferedWriter &out, BlockEncoder &blocks, const Layer &layer, uint32_t limit,
                     std::vector<DiscontinuousMapWalk> &walks, int &nextFreeNumber,
                     std::string &problem) {
  LayerSplitter splitter(layer, limit, writerThreads() > 1);
  for (int partNumber = 1; !splitter.done(); ++partNumber) {
    if (!splitter.gather(problem)) return false;
    LayerPart part{&layer, layer.number, layer.parent, layer.name, splitter.polygonBegin(),
                   splitter.polygonEnd(), splitter.firstPoint(), splitter.pointCount()};
    part.points = splitter.scatteredPoints();
    part.index = &splitter.index();
    if (partNumber > 1) {
      if (nextFreeNumber > 0xFFFF) {
        problem = layerName(layer) + " needs more layers than LWO2 layer numbers allow";
        return false;
      }
      part.number = nextFreeNumber++;
      part.parent = layer.number;
      part.name = continuationName(layer, partNumber);
    }
    writeLayerPart(out, blocks, part, walks);
  }
  return true;
}

bool writeLayer(BufferedWriter &out, BlockEncoder &blocks, const Layer &layer, uint32_t limit,
                int &nextFreeNumber, std::string &problem) {
  std::vector<DiscontinuousMapWalk> walks;
  for (const DiscontinuousMap &map : layer.discontinuousMaps) walks.push_back(walkByPolygon(map));
  if (layer.points.size() > limit || layer.polygons.size() > limit) {
    return writeSplitLayer(out, blocks, layer, limit, walks, nextFreeNumber, problem);
  }
  const LayerPart whole{&layer, layer.number, layer.parent, layer.name,
                        0, static_cast<uint32_t>(layer.polygons.size()),
                        0, layer.points.size()};
  writeLayerPart(out, blocks, whole, walks);
  return true;
}

// ---------------------------------------------------------------- surfaces

// Every surface of the scene, then every tag some polygon uses as its surface.
std::vector<Surface> surfacesToWrite(const Scene &scene) {
  std::vector<Surface> surfaces = scene.surfaces;
  std::vector<bool> usedAsSurface(scene.tags.size(), false);
  for (const Layer &layer : scene.layers) {
    for (const ScenePolygon &polygon : layer.polygons) {
      if (polygon.surfaceTag != kNoTag) usedAsSurface[static_cast<size_t>(polygon.surfaceTag)] = true;
    }
  }
  for (size_t tag = 0; tag < scene.tags.size(); ++tag) {
    if (usedAsSurface[tag] && !scene.findSurface(scene.tags[tag])) {
      surfaces.push_back(Surface{scene.tags[tag]});
      usedAsSurface[tag] = false;  // a tag listed twice still gets one surface
    }
  }
  return surfaces;
}

void writeSurface(BufferedWriter &out, const Surface &surface) {
  ChunkScope chunk(out, kIdSurf);
  putS0(out, surface.name);
  putS0(out, "");
  putU4(out, kIdColr);
  putU2(out, 14);
  for (float component : surface.colour) putF4(out, component);
  putVx(out, 0);  // no envelope
}

// ---------------------------------------------------------------- file

int firstFreeLayerNumber(const Scene &scene) {
  int highest = -1;
  for (const Layer &layer : scene.layers) highest = std::max(highest, layer.number);
  return highest + 1;
}

bool writeForm(std::FILE *file, const Scene &scene, uint32_t layerLimit, std::string &problem) {
  BufferedWriter out(file);
  BlockEncoder blocks(writerThreads(), kItemsPerBlock);
  {
    ChunkScope form(out, kIdForm);
    putU4(out, kIdLwo2);
    writeTags(out, scene);
    int nextFreeNumber = firstFreeLayerNumber(scene);
    for (const Layer &layer : scene.layers) {
      if (!writeLayer(out, blocks, layer, layerLimit, nextFreeNumber, problem)) return false;
    }
    for (const Surface &surface : surfacesToWrite(scene)) writeSurface(out, surface);
  }
  out.flush();
  if (out.offset() - 8 > UINT32_MAX) {
    problem = "the object needs " + std::to_string(out.offset()) +
              " bytes; an LWO2 file holds at most 4 GiB";
    return false;
  }
  if (out.failed()) {
    problem = out.failure();
    return false;
  }
  return true;
}

}  // namespace

bool writeLwo2FileWithLayerLimit(const std::string &path, const Scene &scene, uint32_t layerLimit,
                                 std::string &error) {
  std::string problem;
  if (!checkScene(scene, problem)) {
    error = path + ": " + problem;
    return false;
  }
  return writeFileAtomically(
      path,
      [&](std::FILE *file, std::string &message) {
        return writeForm(file, scene, std::max(layerLimit, 1u), message);
      },
      error);
}

bool writeLwo2File(const std::string &path, const Scene &scene, std::string &error) {
  return writeLwo2FileWithLayerLimit(path, scene, kLwoMaxIndex + 1, error);
}
