#include "formats/obj_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/buffered_writer.h"
#include "formats/point_normals.h"
#include "formats/weight_colour.h"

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
  uint64_t nextNormal = 1;              // for the next vn line
  uint64_t firstSeparateNormal = 0;     // of the layer's first corner with a vn of its own
  std::vector<uint64_t> pointNormal;    // per point: its vn, or 0
};

bool writeVertexLine(BufferedWriter &out, const Layer &layer,
                     const std::vector<const VertexMap *> &colourWeights, uint32_t point,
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
  if (!colourWeights.empty()) {
    const float grey = weightColour(colourWeights, point);
    for (int channel = 0; channel < 3; ++channel) {
      out.put(' ');
      putNumber(out, grey);
    }
  }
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

// The material of polygons without a surface.
const char *const kDefaultMaterial = "Default";

std::string materialName(const Scene &scene, int32_t surfaceTag) {
  return surfaceTag == kNoTag ? std::string(kDefaultMaterial) : scene.tags[size_t(surfaceTag)];
}

void writeNormalLine(BufferedWriter &out, const float *normal) {
  out.text("vn");
  for (int axis = 0; axis < 3; ++axis) {
    out.put(' ');
    putNumber(out, normal[axis]);
  }
  out.put('\n');
}

// A vn per point that its polygons share, then, in face order, one per corner
// of a point whose polygons face back to back (see point_normals.h).
void writeNormals(BufferedWriter &out, const Layer &layer, const PointNormals &normals,
                  LayerIndices &indices) {
  indices.pointNormal.assign(layer.points.size(), 0);
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    const float *normal = normals.perPoint.find(point);
    if (!normal) continue;
    writeNormalLine(out, normal);
    indices.pointNormal[point] = indices.nextNormal++;
  }
  indices.firstSeparateNormal = indices.nextNormal;
  if (normals.perPolygon.size() == 0) return;
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    if (!written(record)) continue;
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      if (const float *normal = normals.perPolygon.find(corners[k], polygon)) {
        writeNormalLine(out, normal);
        ++indices.nextNormal;
      }
    }
  }
}

void writeSurfaceChange(BufferedWriter &out, const Scene &scene, int32_t surfaceTag,
                        int32_t &current) {
  if (surfaceTag == current) return;
  current = surfaceTag;
  out.text("usemtl ");
  putName(out, materialName(scene, surfaceTag));
  out.put('\n');
}

// A material stays in force across `o` lines, so currentSurface runs over the whole file.
void writeFaces(BufferedWriter &out, const Scene &scene, const Layer &layer,
                const std::vector<UvSource> &sources, const PointNormals &normals,
                const LayerIndices &indices, int32_t &currentSurface) {
  uint64_t nextSeparate = indices.firstSeparate;
  uint64_t nextSeparateNormal = indices.firstSeparateNormal;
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
      uint64_t normal = indices.pointNormal[corners[k]];
      if (normals.perPolygon.size() && normals.perPolygon.find(corners[k], polygon)) {
        normal = nextSeparateNormal++;
      }
      if (texcoord != 0 || normal != 0) out.put('/');
      if (texcoord != 0) putNumber(out, texcoord);
      if (normal != 0) {
        out.put('/');
        putNumber(out, normal);
      }
    }
    out.put('\n');
  }
}

bool writeLayer(BufferedWriter &out, const Scene &scene, const Layer &layer,
                LayerIndices &indices, int32_t &currentSurface, std::string &problem) {
  out.text("o ");
  putName(out, layer.name.empty() ? "Layer " + std::to_string(layer.number) : layer.name);
  out.put('\n');
  const std::vector<const VertexMap *> weights = colourWeights(layer);
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    if (!writeVertexLine(out, layer, weights, point, problem)) return false;
  }
  const std::vector<UvSource> sources = uvSources(layer);
  if (!writeTexcoords(out, layer, sources, indices, problem)) return false;
  const PointNormals normals = pointNormals(layer);
  writeNormals(out, layer, normals, indices);
  writeFaces(out, scene, layer, sources, normals, indices, currentSurface);
  indices.firstPoint += layer.points.size();
  return true;
}

bool writeObjBody(std::FILE *file, const Scene &scene, const std::string &materialLibrary,
                  std::string &problem) {
  BufferedWriter out(file);
  out.text("# Written by swardsmith.\n");
  out.text("# Curves, patches and polygons of fewer than three corners are left out.\n");
  out.text("mtllib ");
  putName(out, materialLibrary);
  out.put('\n');
  LayerIndices indices;
  int32_t currentSurface = kNoTag;
  for (const Layer &layer : scene.layers) {
    if (!writeLayer(out, scene, layer, indices, currentSurface, problem)) return false;
  }
  out.flush();
  if (out.failed()) {
    problem = out.failure();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- materials

// The surfaces that written polygons use, in the order they first appear.
std::vector<int32_t> usedSurfaces(const Scene &scene) {
  std::vector<int32_t> used;
  std::vector<bool> seen(scene.tags.size() + 1, false);  // the last: no surface
  for (const Layer &layer : scene.layers) {
    for (const ScenePolygon &polygon : layer.polygons) {
      if (!written(polygon)) continue;
      const size_t slot = polygon.surfaceTag == kNoTag ? scene.tags.size() : size_t(polygon.surfaceTag);
      if (seen[slot]) continue;
      seen[slot] = true;
      used.push_back(polygon.surfaceTag);
    }
  }
  return used;
}

bool writeMtlBody(std::FILE *file, const Scene &scene, std::string &problem) {
  BufferedWriter out(file);
  out.text("# Written by swardsmith: the surface colours of its OBJ file.\n");
  for (int32_t surfaceTag : usedSurfaces(scene)) {
    const std::string name = materialName(scene, surfaceTag);
    const Surface *surface = surfaceTag == kNoTag ? nullptr : scene.findSurface(name);
    const std::array<float, 3> colour = surface ? surface->colour : Surface{}.colour;
    out.text("newmtl ");
    putName(out, name);
    out.text("\nKd");
    for (float component : colour) {
      out.put(' ');
      putNumber(out, std::isfinite(component) ? component : 0.0f);
    }
    out.put('\n');
  }
  out.flush();
  if (out.failed()) {
    problem = "cannot write the file";
    return false;
  }
  return true;
}

// The material library beside the OBJ file: its name with ".mtl" for the
// extension. Readers split `mtllib` at blanks, so blanks in the name become '_'.
std::string materialLibraryName(const std::string &objPath) {
  const size_t slash = objPath.find_last_of('/');
  std::string name = slash == std::string::npos ? objPath : objPath.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char &character : name) {
    if (character == ' ' || character == '\t') character = '_';
  }
  return name + ".mtl";
}

std::string besideFile(const std::string &path, const std::string &name) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

bool fileExists(const std::string &path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

bool writeObjFile(const std::string &path, const Scene &scene, std::string &error) {
  const std::string library = materialLibraryName(path);
  const std::string libraryPath = besideFile(path, library);
  const bool libraryExisted = fileExists(libraryPath);
  const bool libraryWritten = writeFileAtomically(
      libraryPath,
      [&](std::FILE *file, std::string &problem) { return writeMtlBody(file, scene, problem); },
      error);
  if (!libraryWritten) return false;
  const bool objWritten = writeFileAtomically(
      path,
      [&](std::FILE *file, std::string &problem) {
        return writeObjBody(file, scene, library, problem);
      },
      error);
  // A failed write leaves no new file behind.
  if (!objWritten && !libraryExisted) std::remove(libraryPath.c_str());
  return objWritten;
}
