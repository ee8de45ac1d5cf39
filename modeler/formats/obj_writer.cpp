#include "formats/obj_writer.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/buffered_writer.h"

namespace {

template <typename Number>
void putNumber(BufferedWriter &out, Number value) {
  constexpr size_t kRoom = 32;
  char *begin = out.reserve(kRoom);
  const auto result = std::to_chars(begin, begin + kRoom, value);
  out.commit(static_cast<size_t>(result.ptr - begin));
}

// Names end at the line's end in OBJ, so control characters in them become '_'.
void putName(BufferedWriter &out, const std::string &name) {
  for (char character : name) {
    out.put(static_cast<unsigned char>(character) < 0x20 || character == 0x7F ? '_' : character);
  }
}

// ---------------------------------------------------------------- UV sources

// A UV map of the layer: its per-point values and its per-polygon values of the same name.
struct UvSource {
  const VertexMap *perPoint = nullptr;
  const DiscontinuousMap *perPolygon = nullptr;
};

std::vector<UvSource> uvSources(const Layer &layer) {
  std::vector<UvSource> sources;
  for (const VertexMap &map : layer.vertexMaps) {
    if (map.type != LWVMAP_TXUV || map.dimension < 2) continue;
    const DiscontinuousMap *perPolygon = layer.findDiscontinuousMap(LWVMAP_TXUV, map.name);
    sources.push_back({&map, perPolygon && perPolygon->dimension >= 2 ? perPolygon : nullptr});
  }
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    if (map.type == LWVMAP_TXUV && map.dimension >= 2 && !layer.findVertexMap(LWVMAP_TXUV, map.name)) {
      sources.push_back({nullptr, &map});
    }
  }
  return sources;
}

const float *pointUv(const std::vector<UvSource> &sources, uint32_t point) {
  for (const UvSource &source : sources) {
    if (const float *uv = source.perPoint ? source.perPoint->find(point) : nullptr) return uv;
  }
  return nullptr;
}

const float *cornerUv(const std::vector<UvSource> &sources, uint32_t point, uint32_t polygon) {
  for (const UvSource &source : sources) {
    if (source.perPolygon) {
      if (const float *uv = source.perPolygon->find(point, polygon)) return uv;
    }
    if (const float *uv = source.perPoint ? source.perPoint->find(point) : nullptr) return uv;
  }
  return nullptr;
}

// The corner's UV when it needs a vt of its own, else null.
const float *separateCornerUv(const std::vector<UvSource> &sources, uint32_t point,
                              uint32_t polygon) {
  const float *own = cornerUv(sources, point, polygon);
  const float *shared = pointUv(sources, point);
  if (!own || (shared && own[0] == shared[0] && own[1] == shared[1])) return nullptr;
  return own;
}

// ---------------------------------------------------------------- lines

bool written(const ScenePolygon &polygon) {
  return polygon.type == LWPOLTYPE_FACE && polygon.cornerCount >= 3;
}

// OBJ indices count from 1 over the whole file.
struct LayerIndices {
  uint64_t firstPoint = 1;              // of the layer's point 0
  uint64_t nextTexcoord = 1;            // for the next vt line
  uint64_t firstSeparate = 0;           // of the layer's first corner with a vt of its own
  std::vector<uint64_t> pointTexcoord;  // per point: its vt, or 0
};

bool writeVertexLine(BufferedWriter &out, const Layer &layer, uint32_t point,
                     std::string &problem) {
  const Position &position = layer.points[point];
  if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2])) {
    problem = "point " + std::to_string(point) + " of layer " + std::to_string(layer.number) +
              " has a non-finite coordinate";
    return false;
  }
  out.text("v ");
  putNumber(out, position[0]);
  out.put(' ');
  putNumber(out, position[1]);
  out.put(' ');
  putNumber(out, position[2]);
  out.put('\n');
  return true;
}

bool writeTexcoordLine(BufferedWriter &out, const float *uv, const Layer &layer,
                       std::string &problem) {
  if (!std::isfinite(uv[0]) || !std::isfinite(uv[1])) {
    problem = "layer " + std::to_string(layer.number) + " has a non-finite UV";
    return false;
  }
  out.text("vt ");
  putNumber(out, uv[0]);
  out.put(' ');
  putNumber(out, uv[1]);
  out.put('\n');
  return true;
}

bool writeTexcoords(BufferedWriter &out, const Layer &layer, const std::vector<UvSource> &sources,
                    LayerIndices &indices, std::string &problem) {
  indices.pointTexcoord.assign(sources.empty() ? 0 : layer.points.size(), 0);
  if (sources.empty()) return true;
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    const float *uv = pointUv(sources, point);
    if (!uv) continue;
    if (!writeTexcoordLine(out, uv, layer, problem)) return false;
    indices.pointTexcoord[point] = indices.nextTexcoord++;
  }
  // The corners of their own, in the order the faces will use them.
  indices.firstSeparate = indices.nextTexcoord;
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    if (!written(record)) continue;
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      const float *uv = separateCornerUv(sources, corners[k], polygon);
      if (!uv) continue;
      if (!writeTexcoordLine(out, uv, layer, problem)) return false;
      ++indices.nextTexcoord;
    }
  }
  return true;
}

void writeSurfaceChange(BufferedWriter &out, const Scene &scene, int32_t surfaceTag,
                        int32_t &current) {
  if (surfaceTag == current) return;
  current = surfaceTag;
  out.text("usemtl ");
  putName(out, surfaceTag == kNoTag ? std::string("Default") : scene.tags[surfaceTag]);
  out.put('\n');
}

void writeFaces(BufferedWriter &out, const Scene &scene, const Layer &layer,
                const std::vector<UvSource> &sources, const LayerIndices &indices) {
  int32_t currentSurface = kNoTag;
  uint64_t nextSeparate = indices.firstSeparate;
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    if (!written(record)) continue;
    writeSurfaceChange(out, scene, record.surfaceTag, currentSurface);
    out.put('f');
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      out.put(' ');
      putNumber(out, indices.firstPoint + corners[k]);
      uint64_t texcoord = sources.empty() ? 0 : indices.pointTexcoord[corners[k]];
      if (!sources.empty() && separateCornerUv(sources, corners[k], polygon)) {
        texcoord = nextSeparate++;
      }
      if (texcoord != 0) {
        out.put('/');
        putNumber(out, texcoord);
      }
    }
    out.put('\n');
  }
}

bool writeLayer(BufferedWriter &out, const Scene &scene, const Layer &layer,
                LayerIndices &indices, std::string &problem) {
  out.text("o ");
  putName(out, layer.name.empty() ? "Layer " + std::to_string(layer.number) : layer.name);
  out.put('\n');
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    if (!writeVertexLine(out, layer, point, problem)) return false;
  }
  const std::vector<UvSource> sources = uvSources(layer);
  if (!writeTexcoords(out, layer, sources, indices, problem)) return false;
  writeFaces(out, scene, layer, sources, indices);
  indices.firstPoint += layer.points.size();
  return true;
}

bool writeObjBody(std::FILE *file, const Scene &scene, std::string &problem) {
  BufferedWriter out(file);
  out.text("# Written by swardsmith.\n");
  out.text("# Curves, patches and polygons of fewer than three corners are left out.\n");
  LayerIndices indices;
  for (const Layer &layer : scene.layers) {
    if (!writeLayer(out, scene, layer, indices, problem)) return false;
  }
  out.flush();
  if (out.failed()) {
    problem = out.failure();
    return false;
  }
  return true;
}

}  // namespace

bool writeObjFile(const std::string &path, const Scene &scene, std::string &error) {
  return writeFileAtomically(
      path,
      [&](std::FILE *file, std::string &problem) { return writeObjBody(file, scene, problem); },
      error);
}
