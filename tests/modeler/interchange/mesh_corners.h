// The triangles of a scene as its glTF output should hold them, and the
// triangles a glTF file actually holds, in one comparable form: every
// triangle corner with its layer, surface, position, UV and thickness.
// Header-only so that the end-to-end tests can use it too.
#pragma once

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../formats/format_test_support.h"
#include "scene/scene.h"

struct MeshCorner {
  std::string layer;
  std::string surface;
  std::array<float, 3> position{};
  std::optional<std::array<float, 2>> uv;  // as glTF counts it: v runs down the image
  std::optional<float> thickness;
  auto operator<=>(const MeshCorner &) const = default;
};
using MeshTriangle = std::array<MeshCorner, 3>;

// glTF refers to the items of its arrays by int, -1 for none; a negative or
// out-of-range index throws, which fails the test that followed it.
template <typename T>
const T &gltfItem(const std::vector<T> &items, int index) {
  return items.at(static_cast<size_t>(index));
}

// The corner's UV, with v turned to glTF's sense: its polygon's own value,
// else its point's, from the first UV map that has either.
inline std::optional<std::array<float, 2>> sceneCornerUv(const Layer &layer, uint32_t polygon,
                                                         uint32_t point) {
  for (const VertexMap &map : layer.vertexMaps) {
    if (map.type != LWVMAP_TXUV) continue;
    const DiscontinuousMap *own = layer.findDiscontinuousMap(LWVMAP_TXUV, map.name);
    const float *values = own ? own->find(point, polygon) : nullptr;
    if (!values) values = map.find(point);
    if (values) return std::array<float, 2>{values[0], 1.0f - values[1]};
  }
  return std::nullopt;
}

inline std::optional<float> sceneCornerThickness(const Layer &layer, uint32_t point) {
  const VertexMap *map = layer.findVertexMap(LWVMAP_WGHT, "SW_thick");
  const float *value = map ? map->find(point) : nullptr;
  return value ? std::optional<float>(*value) : std::nullopt;
}

// Every FACE polygon of three or more corners as the fan (v0,v1,v2), (v0,v2,v3), ...
inline std::vector<MeshTriangle> sceneTriangles(const Scene &scene) {
  std::vector<MeshTriangle> triangles;
  for (const Layer &layer : scene.layers) {
    for (uint32_t p = 0; p < layer.polygons.size(); ++p) {
      const ScenePolygon &polygon = layer.polygons[p];
      if (polygon.type != LWPOLTYPE_FACE || polygon.cornerCount < 3) continue;
      const uint32_t *points = layer.cornersOf(polygon);
      auto corner = [&](uint32_t c) {
        MeshCorner result;
        result.layer = layer.displayName();
        if (polygon.surfaceTag >= 0) result.surface = scene.tags[size_t(polygon.surfaceTag)];
        const Position &position = layer.points[points[c]];
        result.position = {float(position[0]), float(position[1]), float(position[2])};
        result.uv = sceneCornerUv(layer, p, points[c]);
        result.thickness = sceneCornerThickness(layer, points[c]);
        return result;
      };
      for (uint32_t c = 1; c + 1 < polygon.cornerCount; ++c) {
        triangles.push_back({corner(0), corner(c), corner(c + 1)});
      }
    }
  }
  return triangles;
}

// The value of element `index` of a float or unsigned-int accessor, with
// every offset checked against the buffer.
template <typename T, size_t N>
std::array<T, N> gltfElement(const tinygltf::Model &model, int accessorIndex, size_t index) {
  const tinygltf::Accessor &accessor = gltfItem(model.accessors, accessorIndex);
  const tinygltf::BufferView &view = gltfItem(model.bufferViews, accessor.bufferView);
  const tinygltf::Buffer &buffer = gltfItem(model.buffers, view.buffer);
  const size_t stride = view.byteStride ? view.byteStride : sizeof(T) * N;
  const size_t offset = view.byteOffset + accessor.byteOffset + index * stride;
  std::array<T, N> value{};
  if (index >= accessor.count || offset + sizeof(value) > view.byteOffset + view.byteLength ||
      view.byteOffset + view.byteLength > buffer.data.size()) {
    ADD_FAILURE() << "accessor " << accessorIndex << " element " << index
                  << " lies outside its data";
    return value;
  }
  std::memcpy(value.data(), buffer.data.data() + offset, sizeof(value));
  return value;
}

inline std::vector<MeshTriangle> gltfTriangles(const tinygltf::Model &model) {
  std::vector<MeshTriangle> triangles;
  for (int nodeIndex : model.scenes.at(0).nodes) {
    const tinygltf::Node &node = gltfItem(model.nodes, nodeIndex);
    for (const tinygltf::Primitive &primitive : gltfItem(model.meshes, node.mesh).primitives) {
      const auto attribute = [&](const char *name) {
        const auto found = primitive.attributes.find(name);
        return found == primitive.attributes.end() ? -1 : found->second;
      };
      const int position = attribute("POSITION"), uv = attribute("TEXCOORD_0"),
                thickness = attribute("_SW_THICK");
      const std::string surface =
          primitive.material >= 0 ? gltfItem(model.materials, primitive.material).name : "";
      const size_t indexCount = gltfItem(model.accessors, primitive.indices).count;
      for (size_t first = 0; first + 2 < indexCount; first += 3) {
        MeshTriangle triangle;
        for (size_t c = 0; c < 3; ++c) {
          const uint32_t vertex = gltfElement<uint32_t, 1>(model, primitive.indices, first + c)[0];
          MeshCorner &corner = triangle[c];
          corner.layer = node.name;
          corner.surface = surface;
          corner.position = gltfElement<float, 3>(model, position, vertex);
          if (uv >= 0) corner.uv = gltfElement<float, 2>(model, uv, vertex);
          if (thickness >= 0) corner.thickness = gltfElement<float, 1>(model, thickness, vertex)[0];
        }
        triangles.push_back(triangle);
      }
    }
  }
  return triangles;
}

inline size_t gltfVertexCount(const tinygltf::Model &model) {
  size_t count = 0;
  for (const tinygltf::Mesh &mesh : model.meshes) {
    for (const tinygltf::Primitive &primitive : mesh.primitives) {
      count += gltfItem(model.accessors, primitive.attributes.at("POSITION")).count;
    }
  }
  return count;
}

inline tinygltf::Model loadGltf(const std::string &path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  std::string extension = path.substr(path.find_last_of('.') + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  const bool binary = extension == "glb";
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(loaded) << path << ": " << error;
  EXPECT_EQ(warning, "");
  return model;
}

// The vertices a glTF primitive needs for the scene: each point once per
// surface whose polygons use it, and once more for each distinct UV that a
// polygon gives the point as its own.
inline size_t expectedGltfVertexCount(const Scene &scene) {
  size_t count = 0;
  for (const Layer &layer : scene.layers) {
    std::set<std::pair<int32_t, uint32_t>> shared;
    std::set<std::tuple<int32_t, uint32_t, std::vector<float>>> own;
    for (uint32_t p = 0; p < layer.polygons.size(); ++p) {
      const ScenePolygon &polygon = layer.polygons[p];
      if (polygon.type != LWPOLTYPE_FACE || polygon.cornerCount < 3) continue;
      for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
        const uint32_t point = layer.cornersOf(polygon)[c];
        const float *value = nullptr;
        for (const DiscontinuousMap &map : layer.discontinuousMaps) {
          if (map.type == LWVMAP_TXUV && (value = map.find(point, p))) break;
        }
        if (value) {
          own.insert({polygon.surfaceTag, point, std::vector<float>(value, value + 2)});
        } else {
          shared.insert({polygon.surfaceTag, point});
        }
      }
    }
    count += shared.size() + own.size();
  }
  return count;
}
