#include "formats/obj_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/block_encoder.h"
#include "formats/buffered_writer.h"
#include "formats/decimal_index.h"
#include "formats/normal_windows.h"
#include "formats/weight_colour.h"
#include "formats/writer_threads.h"

namespace {

template <typename Out, typename Number>
void putNumber(Out &out, Number value) {
  constexpr size_t kRoom = 32;
  char *begin = out.reserve(kRoom);
  const auto result = std::to_chars(begin, begin + kRoom, value);
  out.commit(static_cast<size_t>(result.ptr - begin));
}

// The longest text of a number: a double's shortest form takes up to 24
// characters, a 64-bit index 20.
constexpr size_t kNumberRoom = 32;
static_assert(DecimalIndex::kRoom <= kNumberRoom);

// A number's text, kept to be written again: a line often repeats a number
// (a grey colour's three channels, a corner whose point, vt and vn share an
// index), and copying its digits is cheaper than forming them anew.
struct NumberText {
  std::array<char, kNumberRoom> digits;
  size_t size = 0;

  template <typename Number>
  explicit NumberText(Number value) {
    size = static_cast<size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr -
                               digits.data());
  }
};

// A piece of a line formed in place: room for the longest piece is reserved
// once, and its characters go in without a check each; commit() hands the
// written ones to the output.
template <typename Out>
class LinePiece {
 public:
  LinePiece(Out &out, size_t room) : out_(out), begin_(out.reserve(room)), at_(begin_) {}
  void text(std::string_view characters) {
    std::memcpy(at_, characters.data(), characters.size());
    at_ += characters.size();
  }
  void put(char character) { *at_++ = character; }
  template <typename Number>
  void number(Number value) {
    at_ = std::to_chars(at_, at_ + kNumberRoom, value).ptr;
  }
  // Copies the whole array, which costs less than a copy of its exact size;
  // the room counts kNumberRoom for it.
  void number(const NumberText &text) {
    std::memcpy(at_, text.digits.data(), kNumberRoom);
    at_ += text.size;
  }
  void number(const DecimalIndex &index) { at_ = index.writeTo(at_); }
  // Each of the values after a blank, as a line's coordinates go.
  template <typename Number>
  void numbers(const Number *values, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      put(' ');
      number(values[k]);
    }
  }
  // An index of a corner, the point's digits again when it is the same number.
  void index(uint64_t index, uint64_t pointIndex, const DecimalIndex &pointText) {
    if (index == pointIndex) {
      number(pointText);
    } else {
      number(DecimalIndex(index));
    }
  }
  void commit() { out_.commit(static_cast<size_t>(at_ - begin_)); }

 private:
  Out &out_;
  char *const begin_;
  char *at_;
};

// Room for a piece of a few separators and this many numbers.
constexpr size_t roomForNumbers(size_t numbers) { return 8 + numbers * (kNumberRoom + 1); }

// Names end at the line's end in OBJ, so control characters in them become '_'.
template <typename Out>
void putName(Out &out, const std::string &name) {
  for (char character : name) {
    out.put(static_cast<unsigned char>(character) < 0x20 || character == 0x7F ? '_' : character);
  }
}

// A `v` line with a colour takes up to a hundred bytes, an `f` line about as many.
constexpr size_t kLinesPerBlock = size_t{1} << 14;

// ---------------------------------------------------------------- UV sources

// A UV map of the layer: its per-point values and its per-polygon values of the same name.
struct UvSource {
  // Both pointers refer into the layer, which must stay unchanged while the sources are in use.
  // Either may be null, but not both.
  const VertexMap *perPoint = nullptr;
  const DiscontinuousMap *perPolygon = nullptr;
};

// The order of the result is the priority of the maps. Maps with per-point values come first in
// the layer's order, each paired with the per-polygon map of its name; per-polygon maps without
// such a partner follow. Maps of fewer than two values are passed over, since u and v are read
// from each entry.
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

// Gives the value that a point's corners share: the first source with a per-point value for it
// wins.
const float *pointUv(const std::vector<UvSource> &sources, uint32_t point) {
  for (const UvSource &source : sources) {
    if (const float *uv = source.perPoint ? source.perPoint->find(point) : nullptr) return uv;
  }
  return nullptr;
}

// Tries both kinds of value in one source before moving to the next, so a point value in an
// earlier map wins over a per-polygon value in a later one.
const float *cornerUv(const std::vector<UvSource> &sources, uint32_t point, uint32_t polygon) {
  for (const UvSource &source : sources) {
    if (source.perPolygon) {
      if (const float *uv = source.perPolygon->find(point, polygon)) return uv;
    }
    if (const float *uv = source.perPoint ? source.perPoint->find(point) : nullptr) return uv;
  }
  return nullptr;
}

// Only a per-polygon UV can give a corner a vt of its own.
bool mayHaveSeparateUvs(const std::vector<UvSource> &sources) {
  return std::any_of(sources.begin(), sources.end(),
                     [](const UvSource &source) { return source.perPolygon != nullptr; });
}

// The corner's UV when it needs a vt of its own, else null.
const float *separateCornerUv(const std::vector<UvSource> &sources, uint32_t point,
                              uint32_t polygon) {
  const float *own = cornerUv(sources, point, polygon);
  const float *shared = pointUv(sources, point);
  // A corner also gets its own vt when its point has no shared value at all, as with a map that
  // holds per-polygon values only.
  if (!own || (shared && own[0] == shared[0] && own[1] == shared[1])) return nullptr;
  return own;
}

// ---------------------------------------------------------------- lines

bool written(const ScenePolygon &polygon) {
  // Both the texture pass and the face pass filter with this test. If they differed, the vt
  // numbers of separate corners would shift against the lines written.
  return polygon.type == LWPOLTYPE_FACE && polygon.cornerCount >= 3;
}

// The vt or vn line of each point of a layer, or 0. When every point has
// one they follow from the points' order and need no array; otherwise a bit
// per point says which have one and a count per 64 points ranks them, so a
// field of millions of points, a few without a UV, needs a fraction of a byte
// per point instead of a line number.
class PointNumbers {
 public:
  // No point has a line.
  void clear() {
    everyPoint_ = false;
    std::vector<uint64_t>().swap(having_);
    std::vector<uint32_t>().swap(havingBefore_);
  }
  // Numbers the points that has(point) picks, in point order from next on.
  template <typename Has>
  void number(uint32_t points, uint64_t &next, const Has &has) {
    clear();
    first_ = next;
    having_.assign((size_t{points} + 63) / 64, 0);
    havingBefore_.assign(having_.size(), 0);
    uint32_t having = 0;
    for (uint32_t point = 0; point < points; ++point) {
      if (point % 64 == 0) havingBefore_[point / 64] = having;
      if (!has(point)) continue;
      having_[point / 64] |= uint64_t{1} << (point % 64);
      ++having;
    }
    if (having == points) {
      clear();
      everyPoint_ = true;
    }
    next += having;
  }
  uint64_t of(uint32_t point) const {
    if (everyPoint_) return first_ + point;
    const size_t word = point / 64;
    if (word >= having_.size()) return 0;
    const uint64_t bit = uint64_t{1} << (point % 64);
    if ((having_[word] & bit) == 0) return 0;
    return first_ + havingBefore_[word] + static_cast<uint64_t>(std::popcount(having_[word] & (bit - 1)));
  }

 private:
  uint64_t first_ = 0;
  bool everyPoint_ = false;
  std::vector<uint64_t> having_;        // bit point % 64 of word point / 64: the point has a line
  std::vector<uint32_t> havingBefore_;  // per word: the points before it that have a line
};

// OBJ indices count from 1 over the whole file.
struct LayerIndices {
  uint64_t firstPoint = 1;              // of the layer's point 0
  uint64_t nextTexcoord = 1;            // for the next vt line
  uint64_t firstSeparate = 0;           // of the layer's first corner with a vt of its own
  PointNumbers pointTexcoord;           // per point: its vt, or 0
  uint64_t nextNormal = 1;              // for the next vn line
  uint64_t firstSeparateNormal = 0;     // of the layer's first corner with a vn of its own
  PointNumbers pointNormal;             // per point: its vn, or 0
};

// False, with nothing written, for a non-finite coordinate.
template <typename Out>
bool writeVertexLine(Out &out, const Layer &layer,
                     const std::vector<const VertexMap *> &colourWeights, uint32_t point) {
  const Position &position = layer.points[point];
  if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2])) {
    return false;
  }
  LinePiece line(out, roomForNumbers(6));
  line.put('v');
  line.numbers(position.data(), position.size());
  if (!colourWeights.empty()) {
    const NumberText grey(weightColour(colourWeights, point));
    for (int channel = 0; channel < 3; ++channel) {
      line.put(' ');
      line.number(grey);
    }
  }
  line.put('\n');
  line.commit();
  return true;
}

bool writeVertexLines(BufferedWriter &out, BlockEncoder &blocks, const Layer &layer,
                      std::string &problem) {
  const std::vector<const VertexMap *> weights = colourWeights(layer);
  FirstFailure nonFinite;
  blocks.write(out, layer.points.size(), [&](auto &sink, size_t begin, size_t end) {
    for (size_t point = begin; point < end; ++point) {
      if (!writeVertexLine(sink, layer, weights, static_cast<uint32_t>(point))) {
        nonFinite.note(point);
        return;
      }
    }
  });
  if (!nonFinite.any()) return true;
  problem = "point " + std::to_string(nonFinite.item()) + " of layer " +
            std::to_string(layer.number) + " has a non-finite coordinate";
  return false;
}

std::string nonFiniteUv(const Layer &layer) {
  return "layer " + std::to_string(layer.number) + " has a non-finite UV";
}

// False, with nothing written, for a non-finite UV.
template <typename Out>
bool writeTexcoordLine(Out &out, const float *uv) {
  if (!std::isfinite(uv[0]) || !std::isfinite(uv[1])) return false;
  LinePiece line(out, roomForNumbers(2));
  line.text("vt");
  line.numbers(uv, 2);
  line.put('\n');
  line.commit();
  return true;
}

// The points' vt lines, numbered first so that blocks of them can be written
// apart; then, in the order the faces will use them, the corners of their own.
bool writeTexcoords(BufferedWriter &out, BlockEncoder &blocks, const Layer &layer,
                    const std::vector<UvSource> &sources, LayerIndices &indices,
                    std::string &problem) {
  indices.pointTexcoord.clear();
  if (sources.empty()) return true;
  indices.pointTexcoord.number(static_cast<uint32_t>(layer.points.size()), indices.nextTexcoord,
                               [&](uint32_t point) { return pointUv(sources, point) != nullptr; });
  FirstFailure nonFinite;
  blocks.write(out, layer.points.size(), [&](auto &sink, size_t begin, size_t end) {
    for (size_t point = begin; point < end; ++point) {
      if (indices.pointTexcoord.of(static_cast<uint32_t>(point)) == 0) continue;
      if (!writeTexcoordLine(sink, pointUv(sources, static_cast<uint32_t>(point)))) {
        nonFinite.note(point);
        return;
      }
    }
  });
  if (nonFinite.any()) {
    problem = nonFiniteUv(layer);
    return false;
  }
  indices.firstSeparate = indices.nextTexcoord;
  if (!mayHaveSeparateUvs(sources)) return true;
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    if (!written(record)) continue;
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      const float *uv = separateCornerUv(sources, corners[k], polygon);
      if (!uv) continue;
      if (!writeTexcoordLine(out, uv)) {
        problem = nonFiniteUv(layer);
        return false;
      }
      ++indices.nextTexcoord;
    }
  }
  return true;
}

// The material of polygons without a surface.
const char *const kDefaultMaterial = "Default";

std::string materialName(const Scene &scene, int32_t surfaceTag) {
  return surfaceTag == kNoTag ? std::string(kDefaultMaterial) : scene.tagName(surfaceTag);
}

template <typename Out>
void writeNormalLine(Out &out, const float *normal) {
  LinePiece line(out, roomForNumbers(3));
  line.text("vn");
  line.numbers(normal, 3);
  line.put('\n');
  line.commit();
}

// A vn per point that its polygons share, then, in face order, one per corner
// of a point whose polygons face back to back (see point_normals.h).
void writeNormals(BufferedWriter &out, BlockEncoder &blocks, const Layer &layer,
                  const LayerNormals &normals, LayerIndices &indices) {
  indices.pointNormal.number(static_cast<uint32_t>(layer.points.size()), indices.nextNormal,
                             [&](uint32_t point) { return normals.smooth(point); });
  blocks.write(out, layer.points.size(), [&](auto &sink, size_t begin, size_t end) {
    LayerNormals::Reader smooth(normals);
    for (size_t point = begin; point < end; ++point) {
      const auto index = static_cast<uint32_t>(point);
      if (normals.smooth(index)) writeNormalLine(sink, smooth.normal(index));
    }
  });
  indices.firstSeparateNormal = indices.nextNormal;
  if (!normals.anyCancelled()) return;
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    if (!written(record)) continue;
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      if (!normals.cancelled(corners[k])) continue;
      writeNormalLine(out, normals.faceNormal(polygon).data());
      ++indices.nextNormal;
    }
  }
}

template <typename Out>
void writeSurfaceChange(Out &out, const Scene &scene, int32_t surfaceTag, int32_t &current) {
  if (surfaceTag == current) return;
  current = surfaceTag;
  out.text("usemtl ");
  putName(out, materialName(scene, surfaceTag));
  out.put('\n');
}

// What the faces from a polygon on take from the ones before it: the
// material in force and the next vt and vn of the corners of their own.
struct FaceState {
  int32_t surface = kNoTag;
  uint64_t nextSeparate = 0;
  uint64_t nextSeparateNormal = 0;
};

// The faces of polygons [begin, end).
template <typename Out>
void writeFaces(Out &out, const Scene &scene, const Layer &layer,
                const std::vector<UvSource> &sources, const LayerNormals &normals,
                const LayerIndices &indices, size_t begin, size_t end, FaceState &state) {
  int32_t &currentSurface = state.surface;
  uint64_t &nextSeparate = state.nextSeparate;
  uint64_t &nextSeparateNormal = state.nextSeparateNormal;
  const bool separateUvs = mayHaveSeparateUvs(sources);
  for (size_t index = begin; index < end; ++index) {
    const auto polygon = static_cast<uint32_t>(index);
    const ScenePolygon &record = layer.polygons[polygon];
    if (!written(record)) continue;
    writeSurfaceChange(out, scene, record.surfaceTag, currentSurface);
    out.put('f');
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      LinePiece corner(out, roomForNumbers(3));
      corner.put(' ');
      const uint64_t pointIndex = indices.firstPoint + corners[k];
      const DecimalIndex pointText(pointIndex);
      corner.number(pointText);
      uint64_t texcoord = indices.pointTexcoord.of(corners[k]);
      if (separateUvs && separateCornerUv(sources, corners[k], polygon)) {
        texcoord = nextSeparate++;
      }
      uint64_t normal = indices.pointNormal.of(corners[k]);
      if (normals.anyCancelled() && normals.cancelled(corners[k])) {
        normal = nextSeparateNormal++;
      }
      if (texcoord != 0 || normal != 0) corner.put('/');
      if (texcoord != 0) corner.index(texcoord, pointIndex, pointText);
      if (normal != 0) {
        corner.put('/');
        corner.index(normal, pointIndex, pointText);
      }
      corner.commit();
    }
    out.put('\n');
  }
}

// The material in force after polygon `before` - 1: that of the last face
// written before it, else the one the layer starts with.
int32_t surfaceInForce(const Layer &layer, size_t before, int32_t atStart) {
  while (before > 0) {
    const ScenePolygon &polygon = layer.polygons[--before];
    if (written(polygon)) return polygon.surfaceTag;
  }
  return atStart;
}

// A material stays in force across `o` lines, so currentSurface runs over the
// whole file. Without corners of their own, a block of faces needs nothing
// but the material before it, so blocks of faces are written apart.
void writeAllFaces(BufferedWriter &out, BlockEncoder &blocks, const Scene &scene,
                   const Layer &layer, const std::vector<UvSource> &sources,
                   const LayerNormals &normals, const LayerIndices &indices,
                   int32_t &currentSurface) {
  const size_t count = layer.polygons.size();
  if (mayHaveSeparateUvs(sources) || normals.anyCancelled()) {
    FaceState state{currentSurface, indices.firstSeparate, indices.firstSeparateNormal};
    writeFaces(out, scene, layer, sources, normals, indices, 0, count, state);
    currentSurface = state.surface;
    return;
  }
  const int32_t atStart = currentSurface;
  blocks.write(out, count, [&](auto &sink, size_t begin, size_t end) {
    FaceState state{surfaceInForce(layer, begin, atStart)};
    writeFaces(sink, scene, layer, sources, normals, indices, begin, end, state);
  });
  currentSurface = surfaceInForce(layer, count, atStart);
}

bool writeLayer(BufferedWriter &out, BlockEncoder &blocks, const Scene &scene,
                const Layer &layer, LayerIndices &indices, int32_t &currentSurface,
                std::string &problem) {
  out.text("o ");
  putName(out, layer.displayName());
  out.put('\n');
  if (!writeVertexLines(out, blocks, layer, problem)) return false;
  const std::vector<UvSource> sources = uvSources(layer);
  if (!writeTexcoords(out, blocks, layer, sources, indices, problem)) return false;
  const LayerNormals normals(layer, writerThreads());
  writeNormals(out, blocks, layer, normals, indices);
  writeAllFaces(out, blocks, scene, layer, sources, normals, indices, currentSurface);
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
  BlockEncoder blocks(writerThreads(), kLinesPerBlock);
  for (const Layer &layer : scene.layers) {
    if (!writeLayer(out, blocks, scene, layer, indices, currentSurface, problem)) return false;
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
