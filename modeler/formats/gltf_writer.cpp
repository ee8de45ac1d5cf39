#include "formats/gltf_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/block_encoder.h"
#include "formats/buffered_writer.h"
#include "formats/file_extension.h"
#include "formats/gltf_rules.h"
#include "formats/normal_windows.h"
#include "formats/packed_index.h"
#include "formats/point_normals.h"
#include "formats/shared_work.h"
#include "formats/utf8_text.h"
#include "formats/weight_colour.h"
#include "formats/writer_threads.h"

// The file is written in one pass over the scene's own arrays: a first walk
// over each surface's polygons numbers its vertices (keeping only which point,
// and for a vertex of per-polygon values which polygon, each stands for),
// counts its triangles and bounds its positions; that gives the whole JSON,
// and the buffer is then encoded from the scene in blocks, in file order,
// without ever being held whole.

namespace {

constexpr uint32_t kNoVertex = PackedIndex::kNone;
constexpr uint32_t kNoPolygon = std::numeric_limits<uint32_t>::max();

// The layer's channels. Normals and colours have no maps: they are worked out
// as they are written.
std::vector<CornerChannel> channelsToWrite(const Layer &layer, bool coloured) {
  const CornerChannel normals{ChannelKind::Normal, 3, nullptr, nullptr, {}};
  const CornerChannel colours{ChannelKind::Colour, 1, nullptr, nullptr, {}};
  return layerChannels(layer, normals, coloured ? &colours : nullptr);
}

// What a layer's corners carry in every channel. A corner's value is the
// polygon's own where it has one, else the point's; a vertex made for the
// point alone is read with kNoPolygon. A point whose faces are back to back
// takes each face's own normal in it.
class LayerValues {
 public:
  explicit LayerValues(const Layer &layer)
      : normals_(layer, writerThreads()),
        weights_(colourWeights(layer)),
        channels_(channelsToWrite(layer, !weights_.empty() && !layer.points.empty())) {
    for (const CornerChannel &channel : channels_) {
      width_ += channel.dimension;
      mayOwn_ = mayOwn_ || channel.perPolygon ||
                (channel.kind == ChannelKind::Normal && normals_.anyCancelled());
    }
  }
  LayerValues(const LayerValues &) = delete;
  LayerValues &operator=(const LayerValues &) = delete;

  const std::vector<CornerChannel> &channels() const { return channels_; }
  const LayerNormals &normals() const { return normals_; }
  // The floats of every channel of a corner, one after another.
  size_t width() const { return width_; }

  // Whether some corner may have a value of its polygon's own.
  bool mayOwn() const { return mayOwn_; }

  // Whether some channel has a value of the polygon's own at the point.
  bool ownValue(uint32_t polygon, uint32_t point) const {
    if (!mayOwn_) return false;
    for (const CornerChannel &channel : channels_) {
      if (channel.kind == ChannelKind::Normal
              ? normals_.cancelled(point)
              : channel.perPolygon && channel.perPolygon->find(point, polygon)) {
        return true;
      }
    }
    return false;
  }

  // Whether the corner has a value in the channel at all.
  bool reaches(const CornerChannel &channel, uint32_t polygon, uint32_t point) const {
    return channel.kind == ChannelKind::Colour || channel.kind == ChannelKind::Normal ||
           find(channel, polygon, point);
  }

  // The corner's value in one channel, dimension floats (zeros where it has
  // none); texture v counted down from the top. A point's smooth normal comes
  // from the reader; without one it is left zero, as it is for comparing
  // corners: it is the same at every corner of the point.
  void value(const CornerChannel &channel, uint32_t polygon, uint32_t point,
             LayerNormals::Reader *smooth, float *out) const {
    if (channel.kind == ChannelKind::Colour) {
      out[0] = weightColour(weights_, point);
      return;
    }
    if (channel.kind == ChannelKind::Normal) {
      if (normals_.cancelled(point)) {
        const std::array<float, 3> own = normals_.faceNormal(polygon);
        std::copy(own.begin(), own.end(), out);
      } else {
        const float *normal = smooth ? smooth->normal(point) : nullptr;
        for (size_t d = 0; d < 3; ++d) out[d] = normal ? normal[d] : 0.0f;
      }
      return;
    }
    const float *values = find(channel, polygon, point);
    for (size_t d = 0; d < channel.dimension; ++d) out[d] = values ? values[d] : 0.0f;
    if (channel.kind == ChannelKind::Texcoord) out[1] = 1.0f - out[1];
  }

  // The corner's values in every channel (width() floats), as far as they
  // tell corners of one point apart.
  void gather(uint32_t polygon, uint32_t point, float *out) const {
    for (const CornerChannel &channel : channels_) {
      value(channel, polygon, point, nullptr, out);
      out += channel.dimension;
    }
  }

 private:
  static const float *find(const CornerChannel &channel, uint32_t polygon, uint32_t point) {
    const float *values = nullptr;
    if (channel.perPolygon && polygon != kNoPolygon)
      values = channel.perPolygon->find(point, polygon);
    if (!values && channel.perPoint) values = channel.perPoint->find(point);
    return values;
  }

  LayerNormals normals_;
  std::vector<const VertexMap *> weights_;
  std::vector<CornerChannel> channels_;
  size_t width_ = 0;
  bool mayOwn_ = false;  // some corner may have a value of its polygon's own
};

// The vertices made for corners with values of their polygon's own: a point
// gets one per distinct set of values, found through a chain per point.
struct SplitVertices {
  std::vector<uint32_t> vertex;   // increasing
  std::vector<uint32_t> polygon;  // whose corner made it, and whose values it holds
  std::vector<uint32_t> older;    // the point's previous split, or kNoVertex
  std::unordered_map<uint32_t, uint32_t> newestOfPoint;

  // The polygon of a split vertex at or after position `at`, which it moves
  // past; kNoPolygon for a vertex of its point alone.
  uint32_t polygonOf(uint32_t v, size_t &at) const {
    if (at < vertex.size() && vertex[at] == v) return polygon[at++];
    return kNoPolygon;
  }
  size_t firstAtOrAfter(uint32_t v) const {
    return static_cast<size_t>(std::lower_bound(vertex.begin(), vertex.end(), v) - vertex.begin());
  }
};

// What a run of vertices reaches: the bounds of their positions as floats
// (the accessor's min and max) and, per channel, whether one has a value.
// Adding a vertex already added changes nothing, and on equal bounds the one
// added first stays (+0 or -0), so the reach of several runs, added in order,
// is the reach of their vertices added one by one.
struct VertexReach {
  std::array<double, 3> low{}, high{};
  std::vector<bool> channels;

  explicit VertexReach(size_t channelCount) : channels(channelCount, false) {
    low.fill(std::numeric_limits<double>::infinity());
    high.fill(-std::numeric_limits<double>::infinity());
  }
  void add(const Layer &layer, const LayerValues &values, uint32_t polygon, uint32_t point) {
    const Position &position = layer.points[point];
    for (size_t axis = 0; axis < 3; ++axis) {
      const double coordinate = static_cast<float>(position[axis]);
      low[axis] = std::min(low[axis], coordinate);
      high[axis] = std::max(high[axis], coordinate);
    }
    const std::vector<CornerChannel> &all = values.channels();
    for (size_t c = 0; c < all.size(); ++c) {
      if (!channels[c] && values.reaches(all[c], polygon, point)) channels[c] = true;
    }
  }
  void add(const VertexReach &later) {
    for (size_t axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], later.low[axis]);
      high[axis] = std::max(high[axis], later.high[axis]);
    }
    for (size_t c = 0; c < channels.size(); ++c) channels[c] = channels[c] || later.channels[c];
  }
};

// One surface's FACE polygons in one layer, as a glTF primitive: which point
// each vertex stands for, and what the JSON says of it.
struct Primitive {
  explicit Primitive(int32_t surface, size_t channelCount)
      : surfaceTag(surface), reach(channelCount) {}
  int32_t surfaceTag = kNoTag;
  uint32_t vertexCount = 0;
  uint64_t triangleCount = 0;
  PackedIndex pointOfVertex;
  PackedIndex vertexOfPoint;  // the vertex of the point's values alone
  SplitVertices splits;
  VertexReach reach;
  bool open = false;
};

// Finds, among a point's split vertices, the one that holds a corner's values.
class SplitMatcher {
 public:
  explicit SplitMatcher(const LayerValues &values)
      : values_(values), wanted_(values.width()), held_(values.width()) {}

  // The vertex of the split, from `newest` back along the point's chain,
  // that holds the values of the point in the polygon; kNoVertex for none.
  uint32_t find(const SplitVertices &splits, uint32_t newest, uint32_t polygon, uint32_t point) {
    values_.gather(polygon, point, wanted_.data());
    for (uint32_t split = newest; split != kNoVertex; split = splits.older[split]) {
      values_.gather(splits.polygon[split], point, held_.data());
      if (std::memcmp(held_.data(), wanted_.data(), sizeof(float) * held_.size()) == 0) {
        return splits.vertex[split];
      }
    }
    return kNoVertex;
  }

 private:
  const LayerValues &values_;
  std::vector<float> wanted_, held_;
};

// Numbers one surface's vertices in the order its polygons first reach them:
// a vertex per point, plus one per distinct set of per-polygon values at a
// point (CornerVertices finds each corner's vertex again).
class VertexNumbering {
 public:
  VertexNumbering(const Layer &layer, const LayerValues &values, Primitive &primitive)
      : layer_(layer), values_(values), primitive_(primitive), splitMatcher_(values) {}

  void numberCorners(uint32_t polygonIndex) {
    const ScenePolygon &polygon = layer_.polygons[polygonIndex];
    const uint32_t *corners = layer_.cornersOf(polygon);
    for (uint32_t c = 0; c < polygon.cornerCount; ++c) vertexOf(polygonIndex, corners[c]);
  }

  // The vertex of a corner without values of its polygon's own.
  uint32_t pointVertex(uint32_t point) {
    const uint32_t vertex = primitive_.vertexOfPoint.get(point);
    if (vertex != kNoVertex) return vertex;
    const uint32_t added = addVertex(kNoPolygon, point);
    primitive_.vertexOfPoint.set(point, added);
    return added;
  }

  // pointVertex for a point whose reach has been added to the primitive's.
  void numberReachedPoint(uint32_t point) {
    if (primitive_.vertexOfPoint.get(point) != kNoVertex) return;
    const uint32_t vertex = primitive_.vertexCount++;
    primitive_.pointOfVertex.set(vertex, point);
    primitive_.vertexOfPoint.set(point, vertex);
  }

 private:
  uint32_t vertexOf(uint32_t polygon, uint32_t point) {
    if (!values_.ownValue(polygon, point)) return pointVertex(point);
    SplitVertices &splits = primitive_.splits;
    const auto newest = splits.newestOfPoint.find(point);
    const uint32_t first = newest == splits.newestOfPoint.end() ? kNoVertex : newest->second;
    const uint32_t held = splitMatcher_.find(splits, first, polygon, point);
    if (held != kNoVertex) return held;
    const uint32_t added = addVertex(polygon, point);
    splits.vertex.push_back(added);
    splits.polygon.push_back(polygon);
    splits.older.push_back(first);
    splits.newestOfPoint[point] = static_cast<uint32_t>(splits.vertex.size() - 1);
    return added;
  }

  uint32_t addVertex(uint32_t polygon, uint32_t point) {
    const uint32_t vertex = primitive_.vertexCount++;
    primitive_.pointOfVertex.set(vertex, point);
    primitive_.reach.add(layer_, values_, polygon, point);
    return vertex;
  }

  const Layer &layer_;
  const LayerValues &values_;
  Primitive &primitive_;
  SplitMatcher splitMatcher_;
};

// Finds the vertices that the numbering gave a primitive's corners; read
// only, so blocks of polygons can be looked up on several threads.
class CornerVertices {
 public:
  CornerVertices(const LayerValues &values, const Primitive &primitive)
      : values_(values), primitive_(primitive), splitMatcher_(values) {}

  // Splits of a point hold distinct values, so the one that matches is the
  // one the numbering chose, whichever came later.
  uint32_t vertexOf(uint32_t polygon, uint32_t point) {
    if (!values_.ownValue(polygon, point)) return primitive_.vertexOfPoint.get(point);
    const SplitVertices &splits = primitive_.splits;
    return splitMatcher_.find(splits, splits.newestOfPoint.at(point), polygon, point);
  }

 private:
  const LayerValues &values_;
  const Primitive &primitive_;
  SplitMatcher splitMatcher_;
};

// The surface tags of the layer's written faces, in the order they first appear.
std::vector<int32_t> surfacesInOrder(const Layer &layer) {
  std::vector<int32_t> tags;
  for (const ScenePolygon &polygon : layer.polygons) {
    if (writtenFace(polygon) &&
        std::find(tags.begin(), tags.end(), polygon.surfaceTag) == tags.end()) {
      tags.push_back(polygon.surfaceTag);
    }
  }
  return tags;
}

// The primitive of a polygon's surface, looked up from the last one found:
// polygons of one surface come in long runs.
class PrimitiveOfSurface {
 public:
  explicit PrimitiveOfSurface(const std::vector<int32_t> &surfaces) : surfaces_(surfaces) {}
  size_t operator()(int32_t surfaceTag) {
    if (surfaces_[last_] != surfaceTag) {
      last_ = static_cast<size_t>(std::find(surfaces_.begin(), surfaces_.end(), surfaceTag) -
                                  surfaces_.begin());
    }
    return last_;
  }

 private:
  const std::vector<int32_t> &surfaces_;
  size_t last_ = 0;
};

// Triangles and edge balance of each primitive, over blocks of polygons on
// the writer threads: the sums are the same in any order.
void countTriangles(const Layer &layer, const std::vector<int32_t> &surfaces,
                    std::vector<Primitive> &primitives) {
  constexpr size_t kPolygonsPerBlock = size_t{1} << 16;
  const size_t blocks = blocksOf(layer.polygons.size(), kPolygonsPerBlock);
  std::vector<uint64_t> triangles(blocks * surfaces.size(), 0),
      balances(blocks * surfaces.size(), 0);
  const auto countBlock = [&](size_t block, size_t begin, size_t end) {
    PrimitiveOfSurface primitiveOf(surfaces);
    for (size_t index = begin; index < end; ++index) {
      const ScenePolygon &polygon = layer.polygons[index];
      if (!writtenFace(polygon)) continue;
      const size_t slot = block * surfaces.size() + primitiveOf(polygon.surfaceTag);
      triangles[slot] += polygon.cornerCount - 2;
      addEdges(layer.cornersOf(polygon), polygon.cornerCount, balances[slot]);
    }
  };
  forEachBlock(layer.polygons.size(), kPolygonsPerBlock, writerThreads(), countBlock);
  for (size_t p = 0; p < primitives.size(); ++p) {
    uint64_t balance = 0;
    for (size_t block = 0; block < blocks; ++block) {
      primitives[p].triangleCount += triangles[block * surfaces.size() + p];
      balance += balances[block * surfaces.size() + p];
    }
    primitives[p].open = balance != 0;
  }
}

// The points that a block of polygons reaches, per primitive, in the order
// it first reaches them, and what they reach.
struct ReachedPoints {
  std::vector<uint32_t> points;
  VertexReach reach;
};

// The points of a block of polygons: seen through a bitmap over the span of
// points the block reaches, which for polygons reaching far apart is large
// but held by one block per thread at a time.
void firstReachedPoints(const Layer &layer, const LayerValues &values,
                        const std::vector<int32_t> &surfaces, size_t begin, size_t end,
                        std::vector<ReachedPoints> &reached) {
  uint32_t low = UINT32_MAX, high = 0;
  for (size_t index = begin; index < end; ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (!writtenFace(polygon)) continue;
    const uint32_t *corners = layer.cornersOf(polygon);
    for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
      low = std::min(low, corners[c]);
      high = std::max(high, corners[c]);
    }
  }
  if (low > high) return;
  const size_t span = size_t{high} - low + 1;
  std::vector<std::vector<uint64_t>> seen(surfaces.size(), std::vector<uint64_t>((span + 63) / 64));
  PrimitiveOfSurface primitiveOf(surfaces);
  for (size_t index = begin; index < end; ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (!writtenFace(polygon)) continue;
    const size_t primitive = primitiveOf(polygon.surfaceTag);
    const uint32_t *corners = layer.cornersOf(polygon);
    for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
      const size_t bit = corners[c] - low;
      uint64_t &word = seen[primitive][bit >> 6];
      if (word >> (bit & 63) & 1) continue;
      word |= uint64_t{1} << (bit & 63);
      reached[primitive].points.push_back(corners[c]);
    }
  }
  for (ReachedPoints &primitive : reached) {
    for (uint32_t point : primitive.points) primitive.reach.add(layer, values, kNoPolygon, point);
  }
}

// Where no corner has values of its polygon's own, vertices are the points in
// the order the polygons first reach them. Blocks of polygons find the points
// they reach first, and what those reach, on the writer threads, and the
// blocks are then numbered in order, each point once: the walk's numbers and
// reach, with most of the walk shared.
void numberPointsInBlocks(const Layer &layer, const LayerValues &values,
                          const std::vector<int32_t> &surfaces, std::vector<Primitive> &primitives,
                          std::vector<VertexNumbering> &numberings) {
  constexpr size_t kPolygonsPerBlock = size_t{1} << 14;
  const size_t blocks = blocksOf(layer.polygons.size(), kPolygonsPerBlock);
  const size_t perRound = 4 * size_t{std::max(writerThreads(), 1u)};
  std::vector<std::vector<ReachedPoints>> reached(perRound);
  for (size_t first = 0; first < blocks; first += perRound) {
    const size_t count = std::min(perRound, blocks - first);
    forEachShared(count, writerThreads(), [&](size_t b) {
      reached[b].assign(surfaces.size(), ReachedPoints{{}, VertexReach(values.channels().size())});
      const size_t begin = (first + b) * kPolygonsPerBlock;
      firstReachedPoints(layer, values, surfaces, begin,
                         std::min(layer.polygons.size(), begin + kPolygonsPerBlock), reached[b]);
    });
    for (size_t b = 0; b < count; ++b) {
      for (size_t p = 0; p < surfaces.size(); ++p) {
        primitives[p].reach.add(reached[b][p].reach);
        for (uint32_t point : reached[b][p].points) numberings[p].numberReachedPoint(point);
      }
    }
  }
}

// Every primitive of the layer numbered in one walk over its polygons.
std::vector<Primitive> layerPrimitives(const Layer &layer, const LayerValues &values) {
  const std::vector<int32_t> surfaces = surfacesInOrder(layer);
  std::vector<Primitive> primitives;
  for (int32_t tag : surfaces) primitives.emplace_back(tag, values.channels().size());
  countTriangles(layer, surfaces, primitives);
  std::vector<VertexNumbering> numberings;
  for (Primitive &primitive : primitives) numberings.emplace_back(layer, values, primitive);
  if (!values.mayOwn()) {
    numberPointsInBlocks(layer, values, surfaces, primitives, numberings);
    return primitives;
  }
  PrimitiveOfSurface primitiveOf(surfaces);
  for (uint32_t index = 0; index < layer.polygons.size(); ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (writtenFace(polygon)) numberings[primitiveOf(polygon.surfaceTag)].numberCorners(index);
  }
  return primitives;
}

// A layer with faces: its values and its primitives, one per surface.
struct LayerPlan {
  explicit LayerPlan(const Layer &source)
      : layer(source), values(source), primitives(layerPrimitives(source, values)) {}
  const Layer &layer;
  LayerValues values;
  std::vector<Primitive> primitives;
};

std::vector<std::unique_ptr<LayerPlan>> planLayers(const Scene &scene) {
  std::vector<std::unique_ptr<LayerPlan>> plans;
  for (const Layer &layer : scene.layers) {
    const bool hasFaces = std::any_of(layer.polygons.begin(), layer.polygons.end(), writtenFace);
    if (hasFaces) plans.push_back(std::make_unique<LayerPlan>(layer));
  }
  return plans;
}

// ---------------------------------------------------------------- the JSON

// The floats a channel writes per vertex: colours go out grey, as the three
// equal parts of an RGB colour.
size_t floatsPerVertex(const CornerChannel &channel) {
  return channel.kind == ChannelKind::Colour ? 3 : channel.dimension;
}

int accessorType(size_t components) {
  switch (components) {
    case 2: return TINYGLTF_TYPE_VEC2;
    case 3: return TINYGLTF_TYPE_VEC3;
    default: return TINYGLTF_TYPE_SCALAR;
  }
}

// The document without its buffer's bytes, whose length it counts.
struct GltfDocument {
  tinygltf::Model model;
  std::unordered_map<int32_t, int> materialOfSurfaceTag;
  uint64_t bufferLength = 0;
};

int addAccessor(GltfDocument &document, uint64_t byteLength, size_t count, int type,
                int componentType, int target) {
  tinygltf::Model &model = document.model;
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = document.bufferLength;
  view.byteLength = byteLength;
  view.target = target;
  document.bufferLength += byteLength;
  model.bufferViews.push_back(view);

  tinygltf::Accessor accessor;
  accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
  accessor.componentType = componentType;
  accessor.count = count;
  accessor.type = type;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size() - 1);
}

// The attribute a channel writes.
std::string attributeName(const CornerChannel &channel, int &texcoordCount) {
  switch (channel.kind) {
    case ChannelKind::Texcoord: return "TEXCOORD_" + std::to_string(texcoordCount++);
    case ChannelKind::Normal: return "NORMAL";
    case ChannelKind::Colour: return "COLOR_0";
    case ChannelKind::Root:
    case ChannelKind::Weight: break;
  }
  return channel.attribute;
}

// The primitive's accessors in buffer order: positions, the channels that
// reach it, the triangles.
tinygltf::Primitive describePrimitive(GltfDocument &document, const Scene &scene,
                                      const LayerPlan &plan, const Primitive &data) {
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.material =
      materialOf(document.model, document.materialOfSurfaceTag, scene, data.surfaceTag);
  if (primitive.material >= 0 && data.open) {
    document.model.materials[size_t(primitive.material)].doubleSided = true;
  }
  const uint64_t vertices = data.vertexCount;
  primitive.attributes["POSITION"] =
      addAccessor(document, vertices * 3 * sizeof(float), vertices, TINYGLTF_TYPE_VEC3,
                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
  tinygltf::Accessor &position = document.model.accessors.back();
  position.minValues.assign(data.reach.low.begin(), data.reach.low.end());
  position.maxValues.assign(data.reach.high.begin(), data.reach.high.end());

  const std::vector<CornerChannel> &channels = plan.values.channels();
  int texcoordCount = 0;
  for (size_t c = 0; c < channels.size(); ++c) {
    if (!data.reach.channels[c]) continue;
    const size_t floats = floatsPerVertex(channels[c]);
    const std::string name = attributeName(channels[c], texcoordCount);
    primitive.attributes[name] =
        addAccessor(document, vertices * floats * sizeof(float), vertices, accessorType(floats),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
  }
  const uint64_t indices = 3 * data.triangleCount;
  primitive.indices =
      addAccessor(document, indices * sizeof(uint32_t), indices, TINYGLTF_TYPE_SCALAR,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  return primitive;
}

void describeLayer(GltfDocument &document, const Scene &scene, const LayerPlan &plan) {
  tinygltf::Mesh mesh;
  mesh.name = asUtf8(plan.layer.displayName());
  for (const Primitive &data : plan.primitives) {
    mesh.primitives.push_back(describePrimitive(document, scene, plan, data));
  }
  document.model.meshes.push_back(mesh);

  tinygltf::Node node;
  node.name = mesh.name;
  node.mesh = static_cast<int>(document.model.meshes.size() - 1);
  document.model.nodes.push_back(node);
  document.model.scenes[0].nodes.push_back(static_cast<int>(document.model.nodes.size() - 1));
}

GltfDocument describe(const Scene &scene, const std::vector<std::unique_ptr<LayerPlan>> &plans) {
  GltfDocument document;
  document.model.asset.version = "2.0";
  document.model.asset.generator = "Swardsmith2";
  document.model.scenes.emplace_back();
  document.model.defaultScene = 0;
  for (const auto &plan : plans) describeLayer(document, scene, *plan);
  // glTF allows no empty buffer and no empty scene: a scene without faces is
  // a document with neither.
  if (document.bufferLength > 0) document.model.buffers.emplace_back();
  if (document.model.scenes[0].nodes.empty()) {
    document.model.scenes.clear();
    document.model.defaultScene = -1;
  }
  return document;
}

// The document's text as tinygltf writes it for a .glb (compact, without the
// container) or a .gltf (indented, with a line end), its one buffer empty.
bool documentText(const tinygltf::Model &model, bool binary, std::string &text) {
  std::ostringstream stream;
  tinygltf::TinyGLTF serialiser;
  if (!serialiser.WriteGltfSceneToStream(&model, stream, !binary, binary)) return false;
  text = stream.str();
  if (!binary) return true;
  constexpr size_t kContainerHeader = 12, kChunkHeader = 8;
  uint32_t length = 0;
  if (text.size() < kContainerHeader + kChunkHeader) return false;
  std::memcpy(&length, text.data() + kContainerHeader, 4);
  if (text.size() < kContainerHeader + kChunkHeader + length) return false;
  text = text.substr(kContainerHeader + kChunkHeader, length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return true;
}

// The document's text split around where the buffer's bytes go, with the
// buffer's length put in: for a .glb the bytes go in their own chunk, so
// `after` is empty; for a .gltf they go base64 inside the buffer's uri.
struct DocumentText {
  std::string before, after;
};

bool replaceOnce(std::string &text, const std::string &from, const std::string &to,
                 size_t &at) {
  at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

bool splitText(const GltfDocument &document, bool binary, DocumentText &split) {
  std::string text;
  if (!documentText(document.model, binary, text)) return false;
  if (document.model.buffers.empty()) {
    split.before = std::move(text);
    return true;
  }
  const std::string length = std::to_string(document.bufferLength);
  size_t at = 0;
  if (binary) {
    if (!replaceOnce(text, R"("buffers":[{"byteLength":0}])",
                     R"("buffers":[{"byteLength":)" + length + "}]", at)) {
      return false;
    }
    split.before = std::move(text);
    return true;
  }
  const std::string empty =
      "\"byteLength\": 0,\n      \"uri\": \"data:application/octet-stream;base64,\"";
  const std::string filled =
      "\"byteLength\": " + length + ",\n      \"uri\": \"data:application/octet-stream;base64,";
  if (!replaceOnce(text, empty, filled + "\"", at)) return false;
  const size_t end = at + filled.size();
  split.after = text.substr(end);
  text.resize(end);
  split.before = std::move(text);
  return true;
}

// ---------------------------------------------------------------- the buffer

// Base64 as a .gltf's data uri holds it, encoded on the way to the file:
// whole groups of three bytes as they come, the last one or two padded.
class Base64Sink {
 public:
  explicit Base64Sink(BufferedWriter &out) : out_(out) {}

  // A block that the writer threads encoded, in its place among the bytes.
  void writeUnbuffered(const void *data, size_t size) { write(data, size); }

  void write(const void *data, size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0 && held_ > 0 && held_ < 3) {
      group_[held_++] = *bytes++;
      --size;
    }
    if (held_ == 3) {
      encode(group_, 1);
      held_ = 0;
    }
    const size_t groups = size / 3;
    encode(bytes, groups);
    bytes += 3 * groups;
    size -= 3 * groups;
    while (size > 0) {
      group_[held_++] = *bytes++;
      --size;
    }
  }

  void finish() {
    if (held_ == 0) return;
    std::fill(group_ + held_, group_ + 3, 0);
    char *text = out_.reserve(4);
    encodeGroup(group_, text);
    std::fill(text + held_ + 1, text + 4, '=');
    out_.commit(4);
    held_ = 0;
  }

 private:
  // The two digits of every 12 bits, so that a group takes two lookups.
  using DigitPairs = std::array<std::array<char, 2>, 4096>;
  static constexpr DigitPairs digitPairs() {
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    DigitPairs pairs{};
    for (size_t bits = 0; bits < pairs.size(); ++bits) pairs[bits] = {kDigits[bits >> 6], kDigits[bits & 63]};
    return pairs;
  }
  static void encodeGroup(const unsigned char *group, char *text) {
    static constexpr DigitPairs kPairs = digitPairs();
    const uint32_t bits = uint32_t{group[0]} << 16 | uint32_t{group[1]} << 8 | group[2];
    std::memcpy(text, kPairs[bits >> 12].data(), 2);
    std::memcpy(text + 2, kPairs[bits & 4095].data(), 2);
  }
  // Groups encoded in pieces that fit the room the writer reserves at once.
  void encode(const unsigned char *bytes, size_t groups) {
    constexpr size_t kGroupsAtOnce = 4096;
    for (size_t done = 0; done < groups;) {
      const size_t piece = std::min(groups - done, kGroupsAtOnce);
      char *text = out_.reserve(4 * piece);
      for (size_t g = 0; g < piece; ++g) encodeGroup(bytes + 3 * (done + g), text + 4 * g);
      out_.commit(4 * piece);
      done += piece;
    }
  }

  BufferedWriter &out_;
  unsigned char group_[3] = {};
  size_t held_ = 0;
};

// Where the buffer's bytes go: a .glb's BIN chunk or a .gltf's base64 text,
// encoded in blocks on the writer threads.
class BufferSink {
 public:
  explicit BufferSink(BufferedWriter &out, Base64Sink *base64)
      : out_(out), base64_(base64), blocks_(writerThreads(), kItemsPerBlock) {}

  // Items [0, count) through encode(sink, begin, end).
  template <typename Encode>
  void write(size_t count, const Encode &encode) {
    if (base64_) {
      blocks_.write(*base64_, count, encode);
    } else {
      blocks_.write(out_, count, encode);
    }
  }

 private:
  // Vertices or polygons: a block of them is a megabyte or so.
  static constexpr size_t kItemsPerBlock = size_t{1} << 16;

  BufferedWriter &out_;
  Base64Sink *base64_;
  BlockEncoder blocks_;
};

void writePositions(BufferSink &sink, const Layer &layer, const Primitive &primitive) {
  sink.write(primitive.vertexCount, [&](auto &out, size_t begin, size_t end) {
    for (size_t v = begin; v < end; ++v) {
      const Position &position = layer.points[primitive.pointOfVertex.get(uint32_t(v))];
      const float values[3] = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                               static_cast<float>(position[2])};
      out.write(values, sizeof(values));
    }
  });
}

void writeChannel(BufferSink &sink, const LayerValues &values, const CornerChannel &channel,
                  const Primitive &primitive) {
  sink.write(primitive.vertexCount, [&](auto &out, size_t begin, size_t end) {
    size_t split = primitive.splits.firstAtOrAfter(uint32_t(begin));
    LayerNormals::Reader smooth(values.normals());
    float value[3];
    for (size_t v = begin; v < end; ++v) {
      const auto vertex = static_cast<uint32_t>(v);
      const uint32_t polygon = primitive.splits.polygonOf(vertex, split);
      values.value(channel, polygon, primitive.pointOfVertex.get(vertex), &smooth, value);
      if (channel.kind == ChannelKind::Colour) value[1] = value[2] = value[0];
      out.write(value, sizeof(float) * floatsPerVertex(channel));
    }
  });
}

// The triangles of the primitive's polygons, fanned out from each polygon's
// first corner; blocks run over the whole layer's polygons, keeping the
// primitive's.
void writeTriangles(BufferSink &sink, const Layer &layer, const LayerValues &values,
                    const Primitive &primitive) {
  sink.write(layer.polygons.size(), [&](auto &out, size_t begin, size_t end) {
    CornerVertices lookup(values, primitive);
    std::vector<uint32_t> vertices;
    for (size_t index = begin; index < end; ++index) {
      const ScenePolygon &polygon = layer.polygons[index];
      if (!writtenFace(polygon) || polygon.surfaceTag != primitive.surfaceTag) continue;
      const uint32_t *corners = layer.cornersOf(polygon);
      vertices.resize(polygon.cornerCount);
      for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
        vertices[c] = lookup.vertexOf(static_cast<uint32_t>(index), corners[c]);
      }
      for (uint32_t c = 1; c + 1 < polygon.cornerCount; ++c) {
        const uint32_t triangle[3] = {vertices[0], vertices[c], vertices[c + 1]};
        out.write(triangle, sizeof(triangle));
      }
    }
  });
}

void writeBuffer(BufferSink &sink, const std::vector<std::unique_ptr<LayerPlan>> &plans) {
  for (const auto &plan : plans) {
    const std::vector<CornerChannel> &channels = plan->values.channels();
    for (const Primitive &primitive : plan->primitives) {
      writePositions(sink, plan->layer, primitive);
      for (size_t c = 0; c < channels.size(); ++c) {
        if (primitive.reach.channels[c]) writeChannel(sink, plan->values, channels[c], primitive);
      }
      writeTriangles(sink, plan->layer, plan->values, primitive);
    }
  }
}

// ---------------------------------------------------------------- the file

// A .glb keeps its lengths in 32 bits.
const char *const kTooLargeForGlb =
    "the mesh is too large for a .glb file (4 GiB at most); write .gltf instead";

bool hasBinaryName(const std::string &path) { return lowerExtension(path) == ".glb"; }

// A .glb is a 12-byte header, the JSON chunk (padded with blanks to 4 bytes)
// and the BIN chunk (padded with zeros).
constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kGlbJson = 0x4E4F534A;   // "JSON"
constexpr uint32_t kGlbBin = 0x004E4942;    // "BIN\0"
constexpr uint64_t kGlbHeader = 12, kGlbChunkHeader = 8;

uint32_t paddingTo4(uint64_t size) { return static_cast<uint32_t>((4 - size % 4) % 4); }

void putGlbWord(BufferedWriter &out, uint64_t value) {
  static_assert(std::endian::native == std::endian::little, "a .glb is little-endian");
  const auto word = static_cast<uint32_t>(value);
  out.write(&word, 4);
}

bool writeGlb(BufferedWriter &out, const std::string &json, uint64_t binLength,
              const std::vector<std::unique_ptr<LayerPlan>> &plans, std::string &problem) {
  const uint64_t jsonChunk = json.size() + paddingTo4(json.size());
  const uint64_t binChunk = binLength + paddingTo4(binLength);
  const uint64_t size =
      kGlbHeader + kGlbChunkHeader + jsonChunk + (binLength ? kGlbChunkHeader + binChunk : 0);
  if (size > std::numeric_limits<uint32_t>::max()) {
    problem = kTooLargeForGlb;
    return false;
  }
  putGlbWord(out, kGlbMagic);
  putGlbWord(out, 2);
  putGlbWord(out, size);
  putGlbWord(out, jsonChunk);
  putGlbWord(out, kGlbJson);
  out.text(json);
  out.write("   ", paddingTo4(json.size()));
  if (binLength == 0) return true;
  putGlbWord(out, binChunk);
  putGlbWord(out, kGlbBin);
  BufferSink sink(out, nullptr);
  writeBuffer(sink, plans);
  const char zeros[4] = {};
  out.write(zeros, paddingTo4(binLength));
  return true;
}

void writeGltf(BufferedWriter &out, const DocumentText &text,
               const std::vector<std::unique_ptr<LayerPlan>> &plans) {
  out.text(text.before);
  if (text.after.empty()) return;
  Base64Sink base64(out);
  BufferSink sink(out, &base64);
  writeBuffer(sink, plans);
  base64.finish();
  out.text(text.after);
}

bool writeDocument(std::FILE *file, const Scene &scene, bool binary, std::string &problem) {
  const std::vector<std::unique_ptr<LayerPlan>> plans = planLayers(scene);
  const GltfDocument document = describe(scene, plans);
  DocumentText text;
  if (!splitText(document, binary, text)) {
    problem = "the glTF document could not be written";
    return false;
  }
  BufferedWriter out(file);
  if (binary) {
    if (!writeGlb(out, text.before, document.bufferLength, plans, problem)) return false;
  } else {
    writeGltf(out, text, plans);
  }
  out.flush();
  if (out.failed()) {
    problem = out.failure();
    return false;
  }
  return true;
}

}  // namespace

bool writeGltfFile(const std::string &path, const Scene &scene, std::string &error) {
  const bool binary = hasBinaryName(path);
  return writeFileAtomically(
      path,
      [&](std::FILE *file, std::string &problem) {
        return writeDocument(file, scene, binary, problem);
      },
      error);
}
