// The glTF writer as it was before it streamed: the whole document built as
// a tinygltf model, buffer and all, and written by tinygltf. Kept as the
// plain path that the streaming writer is compared with, byte for byte.
#include "modeler/interchange/gltf_model_reference.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/gltf_rules.h"
#include "formats/point_normals.h"
#include "formats/utf8_text.h"
#include "formats/weight_colour.h"

namespace {

constexpr uint32_t kNoVertex = std::numeric_limits<uint32_t>::max();

// Values a layer's primitives carry that are not maps of the layer itself.
struct DerivedMaps {
  PointNormals normals;
  VertexMap colours;
};

// The layer's channels, normals and colours from the derived maps.
std::vector<CornerChannel> channelsOf(const Layer &layer, const DerivedMaps &derived) {
  const DiscontinuousMap *ownNormals =
      derived.normals.perPolygon.size() ? &derived.normals.perPolygon : nullptr;
  const CornerChannel normals{ChannelKind::Normal, 3, &derived.normals.perPoint, ownNormals, {}};
  const CornerChannel colours{ChannelKind::Colour, 1, &derived.colours, nullptr, {}};
  return layerChannels(layer, normals, derived.colours.size() ? &colours : nullptr);
}

// The vertices and triangles of one surface's polygons in one layer.
struct PrimitiveData {
  int32_t surfaceTag = kNoTag;
  std::vector<uint32_t> polygons;
  std::vector<float> positions;                   // x, y, z per vertex
  std::vector<std::vector<float>> channelValues;  // per channel, dimension values per vertex
  std::vector<bool> channelReached;               // per channel: some vertex has a value
  std::vector<uint32_t> indices;                  // three per triangle
  size_t vertexCount() const { return positions.size() / 3; }
};

// FACE polygons of three or more corners, grouped by surface in the order the
// surfaces first appear.
std::vector<PrimitiveData> groupPolygonsBySurface(const Layer &layer) {
  std::vector<PrimitiveData> primitives;
  for (uint32_t index = 0; index < layer.polygons.size(); ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (polygon.type != LWPOLTYPE_FACE || polygon.cornerCount < 3) continue;
    auto found = std::find_if(primitives.begin(), primitives.end(), [&](const PrimitiveData &p) {
      return p.surfaceTag == polygon.surfaceTag;
    });
    if (found == primitives.end()) {
      primitives.emplace_back();
      primitives.back().surfaceTag = polygon.surfaceTag;
      found = primitives.end() - 1;
    }
    found->polygons.push_back(index);
  }
  return primitives;
}

// Builds one primitive's vertices: a vertex per point, plus one per distinct
// set of per-polygon values at a point. The per-point tables are shared by
// every primitive of the layer and left cleared for the next one.
class VertexBuilder {
 public:
  VertexBuilder(const Layer &layer, const std::vector<CornerChannel> &channels)
      : layer_(layer),
        channels_(channels),
        vertexOfPoint_(layer.points.size(), kNoVertex),
        firstSplitOfPoint_(layer.points.size(), kNoVertex) {
    for (const CornerChannel &channel : channels) {
      cornerValues_.resize(cornerValues_.size() + channel.dimension);
    }
  }

  void build(PrimitiveData &primitive) {
    primitive.channelValues.assign(channels_.size(), {});
    primitive.channelReached.assign(channels_.size(), false);
    std::vector<uint32_t> polygonVertices;
    for (uint32_t polygonIndex : primitive.polygons) {
      const ScenePolygon &polygon = layer_.polygons[polygonIndex];
      const uint32_t *corners = layer_.cornersOf(polygon);
      polygonVertices.clear();
      for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
        polygonVertices.push_back(vertexOfCorner(primitive, polygonIndex, corners[c]));
      }
      for (uint32_t c = 1; c + 1 < polygon.cornerCount; ++c) {
        primitive.indices.insert(primitive.indices.end(),
                                 {polygonVertices[0], polygonVertices[c], polygonVertices[c + 1]});
      }
    }
    for (uint32_t point : touchedPoints_) {
      vertexOfPoint_[point] = kNoVertex;
      firstSplitOfPoint_[point] = kNoVertex;
    }
    touchedPoints_.clear();
    nextSplit_.clear();
  }

 private:
  uint32_t vertexOfCorner(PrimitiveData &primitive, uint32_t polygon, uint32_t point) {
    if (vertexOfPoint_[point] == kNoVertex && firstSplitOfPoint_[point] == kNoVertex) {
      touchedPoints_.push_back(point);
    }
    if (!gatherCornerValues(polygon, point)) {
      if (vertexOfPoint_[point] == kNoVertex) vertexOfPoint_[point] = addVertex(primitive, point);
      return vertexOfPoint_[point];
    }
    for (uint32_t split = firstSplitOfPoint_[point]; split != kNoVertex;
         split = nextSplit_[split]) {
      if (vertexHoldsCornerValues(primitive, split)) return split;
    }
    uint32_t split = addVertex(primitive, point);
    nextSplit_[split] = firstSplitOfPoint_[point];
    firstSplitOfPoint_[point] = split;
    return split;
  }

  // Fills cornerValues_ with the corner's values in every channel; true when
  // at least one of them is the polygon's own.
  bool gatherCornerValues(uint32_t polygon, uint32_t point) {
    bool ownValue = false;
    float *out = cornerValues_.data();
    cornerReached_.assign(channels_.size(), false);
    for (size_t c = 0; c < channels_.size(); ++c) {
      const CornerChannel &channel = channels_[c];
      const float *values = nullptr;
      if (channel.perPolygon) {
        values = channel.perPolygon->find(point, polygon);
        ownValue = ownValue || values;
      }
      if (!values && channel.perPoint) values = channel.perPoint->find(point);
      cornerReached_[c] = values != nullptr;
      for (size_t d = 0; d < channel.dimension; ++d) out[d] = values ? values[d] : 0.0f;
      if (channel.kind == ChannelKind::Texcoord) out[1] = 1.0f - out[1];
      out += channel.dimension;
    }
    return ownValue;
  }

  bool vertexHoldsCornerValues(const PrimitiveData &primitive, uint32_t vertex) const {
    const float *expected = cornerValues_.data();
    for (size_t c = 0; c < channels_.size(); ++c) {
      const size_t dimension = channels_[c].dimension;
      const float *held = &primitive.channelValues[c][size_t(vertex) * dimension];
      if (std::memcmp(held, expected, sizeof(float) * dimension) != 0) return false;
      expected += dimension;
    }
    return true;
  }

  uint32_t addVertex(PrimitiveData &primitive, uint32_t point) {
    const uint32_t vertex = static_cast<uint32_t>(primitive.vertexCount());
    const Position &position = layer_.points[point];
    for (double coordinate : position) {
      primitive.positions.push_back(static_cast<float>(coordinate));
    }
    const float *values = cornerValues_.data();
    for (size_t c = 0; c < channels_.size(); ++c) {
      const size_t dimension = channels_[c].dimension;
      primitive.channelValues[c].insert(primitive.channelValues[c].end(), values,
                                        values + dimension);
      if (cornerReached_[c]) primitive.channelReached[c] = true;
      values += dimension;
    }
    nextSplit_.push_back(kNoVertex);
    return vertex;
  }

  const Layer &layer_;
  const std::vector<CornerChannel> &channels_;
  std::vector<uint32_t> vertexOfPoint_;
  std::vector<uint32_t> firstSplitOfPoint_;
  std::vector<uint32_t> nextSplit_;  // per vertex: the next split vertex of its point
  std::vector<uint32_t> touchedPoints_;
  std::vector<float> cornerValues_;
  std::vector<bool> cornerReached_;
};

// The glTF document being assembled, with its one buffer.
struct GltfDocument {
  tinygltf::Model model;
  std::unordered_map<int32_t, int> materialOfSurfaceTag;
};

template <typename T>
int addAccessor(tinygltf::Model &model, const std::vector<T> &values, size_t count, int type,
                int componentType, int target) {
  std::vector<unsigned char> &data = model.buffers[0].data;
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = data.size();
  view.byteLength = values.size() * sizeof(T);
  view.target = target;
  const auto *bytes = reinterpret_cast<const unsigned char *>(values.data());
  data.insert(data.end(), bytes, bytes + view.byteLength);
  model.bufferViews.push_back(view);

  tinygltf::Accessor accessor;
  accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
  accessor.componentType = componentType;
  accessor.count = count;
  accessor.type = type;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size() - 1);
}

void setPositionBounds(tinygltf::Accessor &accessor, const std::vector<float> &positions) {
  accessor.minValues.assign(3, std::numeric_limits<double>::infinity());
  accessor.maxValues.assign(3, -std::numeric_limits<double>::infinity());
  for (size_t i = 0; i < positions.size(); ++i) {
    accessor.minValues[i % 3] = std::min<double>(accessor.minValues[i % 3], positions[i]);
    accessor.maxValues[i % 3] = std::max<double>(accessor.maxValues[i % 3], positions[i]);
  }
}

// Whether the polygons leave an edge open, so that their back can be seen.
bool isOpen(const Layer &layer, const std::vector<uint32_t> &polygons) {
  uint64_t balance = 0;
  for (uint32_t index : polygons) {
    const ScenePolygon &polygon = layer.polygons[index];
    addEdges(layer.cornersOf(polygon), polygon.cornerCount, balance);
  }
  return balance != 0;
}

// The attribute a channel writes, its accessor type and its values: weight
// colours go out grey, as the three equal parts of an RGB colour.
void addChannelAttribute(tinygltf::Model &model, tinygltf::Primitive &primitive,
                         const CornerChannel &channel, const std::vector<float> &values,
                         size_t vertexCount, int &texcoordCount) {
  std::string name = channel.attribute;
  int type = TINYGLTF_TYPE_SCALAR;
  const std::vector<float> *written = &values;
  std::vector<float> grey;
  switch (channel.kind) {
    case ChannelKind::Texcoord:
      name = "TEXCOORD_" + std::to_string(texcoordCount++);
      type = TINYGLTF_TYPE_VEC2;
      break;
    case ChannelKind::Normal:
      name = "NORMAL";
      type = TINYGLTF_TYPE_VEC3;
      break;
    case ChannelKind::Colour:
      name = "COLOR_0";
      type = TINYGLTF_TYPE_VEC3;
      grey.reserve(values.size() * 3);
      for (float value : values) grey.insert(grey.end(), {value, value, value});
      written = &grey;
      break;
    case ChannelKind::Root:
      type = TINYGLTF_TYPE_VEC3;
      break;
    case ChannelKind::Weight: break;
  }
  primitive.attributes[name] = addAccessor(model, *written, vertexCount, type,
                                           TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TARGET_ARRAY_BUFFER);
}

// What the primitive's values take in the buffer: colours go out as three
// floats per value.
size_t bufferBytes(const PrimitiveData &data, const std::vector<CornerChannel> &channels) {
  size_t floats = data.positions.size();
  for (size_t c = 0; c < channels.size(); ++c) {
    if (!data.channelReached[c]) continue;
    floats += data.channelValues[c].size() * (channels[c].kind == ChannelKind::Colour ? 3 : 1);
  }
  return floats * sizeof(float) + data.indices.size() * sizeof(uint32_t);
}

template <typename T>
void release(std::vector<T> &values) {
  std::vector<T>().swap(values);
}

// The buffer is made big enough at once, and each of the primitive's arrays
// is let go once it is in the buffer, so that a field of millions of blades
// is never held twice over, nor copied as the buffer grows.
tinygltf::Primitive writePrimitive(GltfDocument &document, const Scene &scene,
                                   const Layer &layer, PrimitiveData &data,
                                   const std::vector<CornerChannel> &channels) {
  tinygltf::Model &model = document.model;
  const size_t vertexCount = data.vertexCount();
  std::vector<unsigned char> &buffer = model.buffers[0].data;
  buffer.reserve(buffer.size() + bufferBytes(data, channels));
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.material =
      materialOf(model, document.materialOfSurfaceTag, scene, data.surfaceTag);
  if (primitive.material >= 0 && isOpen(layer, data.polygons)) {
    model.materials[size_t(primitive.material)].doubleSided = true;
  }

  const int position = addAccessor(model, data.positions, vertexCount, TINYGLTF_TYPE_VEC3,
                                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
  setPositionBounds(model.accessors.back(), data.positions);
  primitive.attributes["POSITION"] = position;
  release(data.positions);

  int texcoordCount = 0;
  for (size_t c = 0; c < channels.size(); ++c) {
    if (!data.channelReached[c]) continue;
    addChannelAttribute(model, primitive, channels[c], data.channelValues[c], vertexCount,
                        texcoordCount);
    release(data.channelValues[c]);
  }

  primitive.indices =
      addAccessor(model, data.indices, data.indices.size(), TINYGLTF_TYPE_SCALAR,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  return primitive;
}

void addLayer(GltfDocument &document, const Scene &scene, const Layer &layer) {
  std::vector<PrimitiveData> primitives = groupPolygonsBySurface(layer);
  if (primitives.empty()) return;
  const DerivedMaps derived{pointNormals(layer), weightColours(layer)};
  const std::vector<CornerChannel> channels = channelsOf(layer, derived);
  VertexBuilder builder(layer, channels);

  tinygltf::Mesh mesh;
  mesh.name = asUtf8(layer.displayName());
  for (PrimitiveData &data : primitives) {
    builder.build(data);
    mesh.primitives.push_back(writePrimitive(document, scene, layer, data, channels));
    data = PrimitiveData{};  // its values are in the buffer now
  }
  document.model.meshes.push_back(mesh);

  tinygltf::Node node;
  node.name = mesh.name;
  node.mesh = static_cast<int>(document.model.meshes.size() - 1);
  document.model.nodes.push_back(node);
  document.model.scenes[0].nodes.push_back(static_cast<int>(document.model.nodes.size() - 1));
}

tinygltf::Model buildModel(const Scene &scene) {
  GltfDocument document;
  document.model.asset.version = "2.0";
  document.model.asset.generator = "Swardsmith2";
  document.model.buffers.emplace_back();
  document.model.scenes.emplace_back();
  document.model.defaultScene = 0;
  for (const Layer &layer : scene.layers) addLayer(document, scene, layer);
  // glTF allows no empty buffer and no empty scene: a scene without faces is
  // a document with neither.
  if (document.model.buffers[0].data.empty()) document.model.buffers.clear();
  if (document.model.scenes[0].nodes.empty()) {
    document.model.scenes.clear();
    document.model.defaultScene = -1;
  }
  return std::move(document.model);
}


}  // namespace

std::vector<uint8_t> referenceGltfBytes(const Scene &scene, bool binary) {
  const tinygltf::Model model = buildModel(scene);
  std::ostringstream stream;
  tinygltf::TinyGLTF serialiser;
  if (!serialiser.WriteGltfSceneToStream(&model, stream, !binary, binary)) return {};
  const std::string bytes = stream.str();
  return {bytes.begin(), bytes.end()};
}
