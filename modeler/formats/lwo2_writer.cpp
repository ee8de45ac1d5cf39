#include "formats/lwo2_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/buffered_writer.h"
#include "formats/lwo2_chunks.h"

namespace {

// ---------------------------------------------------------------- values

void putU2(BufferedWriter &out, uint32_t value) {
  const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value)};
  out.write(bytes, 2);
}

void putU4(BufferedWriter &out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.write(bytes, 4);
}

void putF4(BufferedWriter &out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  putU4(out, bits);
}

void putVx(BufferedWriter &out, uint32_t index) {
  if (index < kLwoShortIndexLimit) {
    putU2(out, index);
  } else {
    putU4(out, 0xFF000000u | index);
  }
}

void putS0(BufferedWriter &out, const std::string &text) {
  out.write(text.c_str(), text.size() + 1);
  if ((text.size() + 1) & 1) out.put('\0');
}

void putVector(BufferedWriter &out, const Position &position) {
  for (double coordinate : position) putF4(out, static_cast<float>(coordinate));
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
    const uint32_t stored = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
    const char bytes[4] = {static_cast<char>(stored >> 24), static_cast<char>(stored >> 16),
                           static_cast<char>(stored >> 8), static_cast<char>(stored)};
    out_.overwrite(lengthOffset_, bytes, 4);
    if (length & 1) out_.put('\0');
  }

 private:
  BufferedWriter &out_;
  uint64_t lengthOffset_ = 0;
};

// ---------------------------------------------------------------- limits

std::string layerName(const Layer &layer) { return "layer " + std::to_string(layer.number); }

bool checkPolygons(const Scene &scene, const Layer &layer, std::string &problem) {
  for (size_t index = 0; index < layer.polygons.size(); ++index) {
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
  }
  return true;
}

bool checkMaps(const Layer &layer, std::string &problem) {
  for (const VertexMap &map : layer.vertexMaps) {
    const bool pointsExist = std::all_of(map.entryPoint.begin(), map.entryPoint.end(),
                                         [&](uint32_t point) { return point < layer.points.size(); });
    if (map.dimension < 0 || map.dimension > 0xFFFF || !pointsExist) {
      problem = layerName(layer) + ": map \"" + map.name + "\" cannot be written";
      return false;
    }
  }
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    bool entriesExist = true;
    for (size_t entry = 0; entry < map.size(); ++entry) {
      entriesExist = entriesExist && map.entryPoint[entry] < layer.points.size() &&
                     map.entryPolygon[entry] < layer.polygons.size();
    }
    if (map.dimension < 0 || map.dimension > 0xFFFF || !entriesExist) {
      problem = layerName(layer) + ": per-polygon map \"" + map.name + "\" cannot be written";
      return false;
    }
  }
  return true;
}

bool checkLayer(const Scene &scene, const Layer &layer, std::string &problem) {
  constexpr size_t kIndexCount = size_t{kLwoMaxIndex} + 1;
  if (layer.number < 0 || layer.number > 0xFFFF || layer.parent < -1 || layer.parent > 0xFFFF) {
    problem = layerName(layer) + ": LWO2 layer numbers run from 0 to 65535";
    return false;
  }
  if (layer.points.size() > kIndexCount || layer.polygons.size() > kIndexCount) {
    problem = layerName(layer) + " holds " + std::to_string(layer.points.size()) + " points and " +
              std::to_string(layer.polygons.size()) + " polygons; an LWO2 layer can index at most " +
              std::to_string(kIndexCount) + " of each";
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

// ---------------------------------------------------------------- layer chunks

void writeTags(BufferedWriter &out, const Scene &scene) {
  ChunkScope chunk(out, kIdTags);
  for (const std::string &tag : scene.tags) putS0(out, tag);
}

void writeLayerHeader(BufferedWriter &out, const Layer &layer) {
  ChunkScope chunk(out, kIdLayr);
  putU2(out, static_cast<uint32_t>(layer.number));
  putU2(out, layer.flags);
  putVector(out, layer.pivot);
  putS0(out, layer.name);
  if (layer.parent >= 0) putU2(out, static_cast<uint32_t>(layer.parent));
}

void writePoints(BufferedWriter &out, const Layer &layer) {
  ChunkScope chunk(out, kIdPnts);
  for (const Position &position : layer.points) putVector(out, position);
}

// fmin and fmax pass over NaN, so a NaN point does not spoil the box.
void writeBoundingBox(BufferedWriter &out, const Layer &layer) {
  Position low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
  for (const Position &position : layer.points) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::fmin(low[axis], position[axis]);
      high[axis] = std::fmax(high[axis], position[axis]);
    }
  }
  ChunkScope chunk(out, kIdBbox);
  putVector(out, low);
  putVector(out, high);
}

void writeMapHeader(BufferedWriter &out, LWID type, int dimension, const std::string &name) {
  putU4(out, type);
  putU2(out, static_cast<uint32_t>(dimension));
  putS0(out, name);
}

void writeVertexMap(BufferedWriter &out, const VertexMap &map) {
  ChunkScope chunk(out, kIdVmap);
  writeMapHeader(out, map.type, map.dimension, map.name);
  const float *values = map.entryValues.data();
  for (uint32_t point : map.entryPoint) {
    putVx(out, point);
    for (int k = 0; k < map.dimension; ++k) putF4(out, *values++);
  }
}

// ---------------------------------------------------------------- polygon runs

// One per-polygon map's entries in polygon order, walked run by run.
struct DiscontinuousMapWalk {
  const DiscontinuousMap *map = nullptr;
  std::vector<uint32_t> order;  // entry indices, by polygon, in insertion order within one
  size_t next = 0;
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

void writePolygons(BufferedWriter &out, const Layer &layer, uint32_t begin, uint32_t end) {
  ChunkScope chunk(out, kIdPols);
  putU4(out, layer.polygons[begin].type);
  for (uint32_t index = begin; index < end; ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    putU2(out, polygon.cornerCount);
    const uint32_t *corners = layer.cornersOf(polygon);
    for (uint32_t corner = 0; corner < polygon.cornerCount; ++corner) putVx(out, corners[corner]);
  }
}

void writePolygonTags(BufferedWriter &out, const Layer &layer, uint32_t begin, uint32_t end,
                      LWID type, int32_t ScenePolygon::*tag) {
  const auto tagged = [&](const ScenePolygon &polygon) { return polygon.*tag != kNoTag; };
  const auto first = layer.polygons.begin() + begin, last = layer.polygons.begin() + end;
  if (std::none_of(first, last, tagged)) return;
  ChunkScope chunk(out, kIdPtag);
  putU4(out, type);
  for (uint32_t index = begin; index < end; ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (!tagged(polygon)) continue;
    putVx(out, index - begin);
    putU2(out, static_cast<uint32_t>(polygon.*tag));
  }
}

void writeDiscontinuousRun(BufferedWriter &out, DiscontinuousMapWalk &walk, uint32_t begin,
                           uint32_t end) {
  const DiscontinuousMap &map = *walk.map;
  const auto inRun = [&] {
    return walk.next < walk.order.size() && map.entryPolygon[walk.order[walk.next]] < end;
  };
  if (!inRun()) return;
  ChunkScope chunk(out, kIdVmad);
  writeMapHeader(out, map.type, map.dimension, map.name);
  for (; inRun(); ++walk.next) {
    const uint32_t entry = walk.order[walk.next];
    putVx(out, map.entryPoint[entry]);
    putVx(out, map.entryPolygon[entry] - begin);
    const float *values = map.entryValues.data() + size_t{entry} * map.dimension;
    for (int k = 0; k < map.dimension; ++k) putF4(out, values[k]);
  }
}

uint32_t runEnd(const Layer &layer, uint32_t begin) {
  uint32_t end = begin + 1;
  while (end < layer.polygons.size() && layer.polygons[end].type == layer.polygons[begin].type) {
    ++end;
  }
  return end;
}

void writePolygonRuns(BufferedWriter &out, const Layer &layer) {
  std::vector<DiscontinuousMapWalk> walks;
  for (const DiscontinuousMap &map : layer.discontinuousMaps) walks.push_back(walkByPolygon(map));
  const uint32_t count = static_cast<uint32_t>(layer.polygons.size());
  for (uint32_t begin = 0, end = 0; begin < count; begin = end) {
    end = runEnd(layer, begin);
    writePolygons(out, layer, begin, end);
    writePolygonTags(out, layer, begin, end, LWPTAG_SURF, &ScenePolygon::surfaceTag);
    writePolygonTags(out, layer, begin, end, LWPTAG_PART, &ScenePolygon::partTag);
    writePolygonTags(out, layer, begin, end, LWPTAG_COLR, &ScenePolygon::colourTag);
    for (DiscontinuousMapWalk &walk : walks) writeDiscontinuousRun(out, walk, begin, end);
  }
}

void writeLayer(BufferedWriter &out, const Layer &layer) {
  writeLayerHeader(out, layer);
  if (!layer.points.empty()) {
    writePoints(out, layer);
    writeBoundingBox(out, layer);
  }
  for (const VertexMap &map : layer.vertexMaps) writeVertexMap(out, map);
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    if (map.size() != 0) continue;
    ChunkScope chunk(out, kIdVmad);
    writeMapHeader(out, map.type, map.dimension, map.name);
  }
  writePolygonRuns(out, layer);
}

// ---------------------------------------------------------------- surfaces

// Every surface of the scene, then every tag some polygon uses as its surface.
std::vector<Surface> surfacesToWrite(const Scene &scene) {
  std::vector<Surface> surfaces = scene.surfaces;
  std::vector<bool> usedAsSurface(scene.tags.size(), false);
  for (const Layer &layer : scene.layers) {
    for (const ScenePolygon &polygon : layer.polygons) {
      if (polygon.surfaceTag != kNoTag) usedAsSurface[polygon.surfaceTag] = true;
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

bool writeForm(std::FILE *file, const Scene &scene, std::string &problem) {
  BufferedWriter out(file);
  {
    ChunkScope form(out, kIdForm);
    putU4(out, kIdLwo2);
    writeTags(out, scene);
    for (const Layer &layer : scene.layers) writeLayer(out, layer);
    for (const Surface &surface : surfacesToWrite(scene)) writeSurface(out, surface);
  }
  out.flush();
  if (out.offset() - 8 > UINT32_MAX) {
    problem = "the object needs " + std::to_string(out.offset()) +
              " bytes; an LWO2 file holds at most 4 GiB";
    return false;
  }
  if (out.failed()) {
    problem = "cannot write the file";
    return false;
  }
  return true;
}

}  // namespace

bool writeLwo2File(const std::string &path, const Scene &scene, std::string &error) {
  std::string problem;
  if (!checkScene(scene, problem)) {
    error = path + ": " + problem;
    return false;
  }
  return writeFileAtomically(
      path, [&](std::FILE *file, std::string &message) { return writeForm(file, scene, message); },
      error);
}
