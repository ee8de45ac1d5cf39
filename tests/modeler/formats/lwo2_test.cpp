/*
 * Checks the LWO2 writer and reader against each other and each on its own. Scenes built in memory
 * are written, read back and compared from the tag list down to single map values, and some
 * written files are also compared byte by byte or searched for their bounding box. The second half
 * builds small files from bytes: the put functions append big-endian values, chunk adds a header,
 * lwo2 wraps the chunks in a FORM, and readBytes hands the result to the reader without touching
 * the disk. Refused input must leave the old file or the caller's scene as it was and give an
 * error that names the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "formats/lwo2_reader.h"
#include "formats/lwo2_writer.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

// ---------------------------------------------------------------- scenes

// Layer 0 mixes polygon types (FACE, CURV, FACE, PTCH, FACE, FACE) so that the
// polygons go out in several POLS runs, with per-polygon UVs in a later run.
// Layer 3 is big enough for four-byte point and polygon indices. Layer 4 is empty.
Scene makeRichScene() {
  Scene scene;
  const int32_t ground = scene.tagIndex("Ground");
  const int32_t grass = scene.tagIndex("grass");
  const int32_t green = scene.tagIndex("Green");
  const int32_t tuft = scene.tagIndex("Tuft");
  // Only "Ground" gets a surface; "grass" stays a mere tag, which the round trip test needs to see
  // the default colour given to it.
  scene.surface("Ground").colour = {0.5f, 0.25f, 0.125f};

  Layer &base = scene.layers.emplace_back();
  base.number = 0;
  base.name = "Ground";
  // The pivot is later compared without rounding, so its values must be exact as four-byte floats.
  base.pivot = {1.0, 2.0, 3.5};
  for (int k = 0; k < 6; ++k) base.addPoint({k * 0.5, k * -0.25, k * 2.0});
  addPolygon(base, LWPOLTYPE_FACE, {0, 1, 2, 3}, ground);
  addPolygon(base, LWPOLTYPE_CURV, {1, 2, 4}, kNoTag);
  addPolygon(base, LWPOLTYPE_FACE, {2, 4, 5}, grass);
  addPolygon(base, LWPOLTYPE_PTCH, {0, 1, 4, 5}, ground);
  // Polygons of two corners and of none must survive too, not just those with an area.
  addPolygon(base, LWPOLTYPE_FACE, {1, 2}, ground);
  addPolygon(base, LWPOLTYPE_FACE, {}, kNoTag);
  // Polygon 2 has a colour and a part, polygon 3 only a part, so the kinds of tag cannot be mixed
  // up unnoticed.
  base.polygons[2].colourTag = green;
  base.polygons[2].partTag = tuft;
  base.polygons[3].partTag = tuft;
  // The three maps are created before any values are set, so that index 0 below is "uv" and index
  // 1 is "SW_thick".
  base.vertexMap(LWVMAP_TXUV, "uv", 2);
  base.vertexMap(LWVMAP_WGHT, "SW_thick", 1);
  base.vertexMap(LWVMAP_WGHT, "unused", 1);
  for (uint32_t point = 0; point < 6; ++point) {
    const float uv[2] = {point * 0.125f, 1.0f - point * 0.125f};
    base.vertexMaps[0].set(point, uv);
    const float weight = point * 0.25f;
    // Points 0, 2 and 4 get weights 0, 0.5 and 1. The odd points have none, which must read back
    // as no value and not as zero.
    if (point % 2 == 0) base.vertexMaps[1].set(point, &weight);
  }
  const float seam[2] = {1.0f, 0.5f}, patchSeam[2] = {0.75f, 0.25f};
  // Point 2 of polygon 2. The file counts polygons from the latest POLS chunk, so polygon 2, alone
  // in the third run, is number 0 there and must come back as 2.
  base.discontinuousMap(LWVMAP_TXUV, "uv", 2).set(2, 2, seam);
  base.discontinuousMaps[0].set(0, 3, patchSeam);
  base.discontinuousMap(LWVMAP_TXUV, "no seams", 2);

  // The first layer is finished before this line because growing the list may move its elements
  // and leave the reference base dangling.
  Layer &big = scene.layers.emplace_back();
  // The number differs from the layer's position, 1, so code that confuses the two is caught.
  big.number = 3;
  big.parent = 0;
  big.flags = 1;
  big.name = "Grass";
  // LWO2 stores an index below 0xFF00 (65280) in two bytes and a larger one in four, so points
  // 65280 to 69999 need the long form.
  constexpr uint32_t kBigCount = 70000;
  for (uint32_t k = 0; k < kBigCount; ++k) big.addPoint({k * 0.5, 1.0, -k * 0.25});
  for (uint32_t k = 0; k + 2 < kBigCount; ++k) {
    addPolygon(big, LWPOLTYPE_FACE, {k, k + 1, k + 2}, grass);
    big.polygons.back().colourTag = green;
  }
  const float tipUv[2] = {0.5f, 1.0f};
  // The last corner of the last triangle: point 69999 of polygon 69997, so both indices of this
  // entry take four bytes.
  big.discontinuousMap(LWVMAP_TXUV, "grass", 2).set(kBigCount - 1, kBigCount - 3, tipUv);

  scene.layers.emplace_back().number = 4;
  return scene;
}

// Works for both kinds of map. Comparing sizes matters for per-polygon maps, where the later walk
// covers only the expected entries and would miss an extra one.
template <typename Map>
void expectSameMapHeader(const Map &expected, const Map &actual) {
  EXPECT_EQ(lwidText(actual.type), lwidText(expected.type));
  EXPECT_EQ(actual.name, expected.name);
  EXPECT_EQ(actual.dimension, expected.dimension);
  EXPECT_EQ(actual.size(), expected.size()) << expected.name;
}

void expectSameValues(const float *expected, const float *actual, int dimension) {
  // A null pointer means that the point has no value. Two nulls count as equal, and the loop below
  // then does nothing; one null alone fails here before it can be dereferenced.
  ASSERT_EQ(actual == nullptr, expected == nullptr);
  for (int k = 0; expected && k < dimension; ++k) EXPECT_EQ(actual[k], expected[k]);
}

void expectSameMaps(const Layer &expected, const Layer &actual) {
  ASSERT_EQ(actual.vertexMaps.size(), expected.vertexMaps.size());
  for (size_t m = 0; m < expected.vertexMaps.size(); ++m) {
    // Per-point maps are matched by position, so their order must survive as well. The walk covers
    // every point, including those without a value.
    const VertexMap &want = expected.vertexMaps[m], &got = actual.vertexMaps[m];
    expectSameMapHeader(want, got);
    for (uint32_t point = 0; point < expected.points.size(); ++point) {
      expectSameValues(want.find(point), got.find(point), want.dimension);
    }
  }
  // Per-polygon maps are written run by run, so only their names keep them apart.
  ASSERT_EQ(actual.discontinuousMaps.size(), expected.discontinuousMaps.size());
  for (const DiscontinuousMap &want : expected.discontinuousMaps) {
    const DiscontinuousMap *got = actual.findDiscontinuousMap(want.type, want.name);
    ASSERT_NE(got, nullptr) << want.name;
    expectSameMapHeader(want, *got);
    for (size_t entry = 0; entry < want.size(); ++entry) {
      const uint32_t point = want.entryPoint[entry], polygon = want.entryPolygon[entry];
      expectSameValues(want.find(point, polygon), got->find(point, polygon), want.dimension);
    }
  }
}

void expectSameGeometry(const Layer &expected, const Layer &actual) {
  ASSERT_EQ(actual.points.size(), expected.points.size());
  for (size_t k = 0; k < expected.points.size(); ++k) {
    for (size_t axis = 0; axis < 3; ++axis) {
      // Points are doubles in the scene but four-byte floats in the file, so the expected value is
      // narrowed in the same way before the comparison.
      EXPECT_EQ(actual.points[k][axis], static_cast<float>(expected.points[k][axis]));
    }
  }
  ASSERT_EQ(actual.polygons.size(), expected.polygons.size());
  for (size_t k = 0; k < expected.polygons.size(); ++k) {
    const ScenePolygon &want = expected.polygons[k], &got = actual.polygons[k];
    EXPECT_EQ(lwidText(got.type), lwidText(want.type)) << "polygon " << k;
    // Fatal, because the loop below reads as many corners from both polygons.
    ASSERT_EQ(got.cornerCount, want.cornerCount) << "polygon " << k;
    for (uint32_t c = 0; c < want.cornerCount; ++c) {
      EXPECT_EQ(actual.cornersOf(got)[c], expected.cornersOf(want)[c]);
    }
    EXPECT_EQ(got.surfaceTag, want.surfaceTag) << "polygon " << k;
    EXPECT_EQ(got.partTag, want.partTag) << "polygon " << k;
    EXPECT_EQ(got.colourTag, want.colourTag) << "polygon " << k;
    // A polygon read from a file comes out selected, whatever the expected scene says.
    EXPECT_TRUE(got.selected);
  }
}

void expectSameScene(const Scene &expected, const Scene &actual) {
  // Polygons hold their tags as indices into this list, so equal indices mean equal names only if
  // the lists agree.
  EXPECT_EQ(actual.tags, expected.tags);
  ASSERT_EQ(actual.layers.size(), expected.layers.size());
  for (size_t k = 0; k < expected.layers.size(); ++k) {
    const Layer &want = expected.layers[k], &got = actual.layers[k];
    SCOPED_TRACE("layer " + std::to_string(want.number));
    EXPECT_EQ(got.number, want.number);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.parent, want.parent);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.pivot, want.pivot);
    expectSameGeometry(want, got);
    expectSameMaps(want, got);
  }
}

// Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. After a
// failure the caller still gets a scene, and its own checks go on from there.
Scene writeAndReadBack(const Scene &scene, const std::string &path) {
  std::string error;
  EXPECT_TRUE(writeLwo2File(path, scene, error)) << error;
  Scene read;
  EXPECT_TRUE(readLwo2File(path, read, error)) << error;
  return read;
}

TEST(Lwo2RoundTrip, KeepsEveryLayerPolygonTagAndMapInOrder) {
  ScratchDirectory directory;
  const Scene scene = makeRichScene();
  const Scene read = writeAndReadBack(scene, directory.file("rich.lwo"));
  expectSameScene(scene, read);

  // "grass" is used as a surface without a SURF of its own: it gets the default colour.
  ASSERT_EQ(read.surfaces.size(), 2u);
  EXPECT_EQ(read.surfaces[0].name, "Ground");
  EXPECT_EQ(read.surfaces[0].colour, (std::array<float, 3>{0.5f, 0.25f, 0.125f}));
  EXPECT_EQ(read.surfaces[1].name, "grass");
  EXPECT_EQ(read.surfaces[1].colour, Surface{}.colour);
}

TEST(Lwo2RoundTrip, SecondTripGivesTheSameBytes) {
  ScratchDirectory directory;
  // The second file is written from what was read, not from the first scene. Equal bytes also
  // cover what expectSameScene does not look at, such as the order of chunks and the padding.
  const Scene read = writeAndReadBack(makeRichScene(), directory.file("first.lwo"));
  writeAndReadBack(read, directory.file("second.lwo"));
  EXPECT_EQ(fileBytes(directory.file("first.lwo")), fileBytes(directory.file("second.lwo")));
}

// The BBOX chunk's six floats, low corner then high, or none without one.
std::vector<float> boundingBox(const std::vector<uint8_t> &bytes) {
  // An array of four letters and not a string literal, whose closing zero byte would become part
  // of the search.
  const char id[4] = {'B', 'B', 'O', 'X'};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(id), std::end(id));
  // Eight bytes of header and six floats of four make 32. If the id is not found, the distance is
  // 0, so this line covers that case too.
  if (bytes.end() - at < 32) return {};
  std::vector<float> box;
  for (auto value = at + 8; value != at + 32; value += 4) {
    // Big-endian, high byte first. Each byte is widened before the shift, since a plain byte
    // becomes a signed int and could overflow when shifted by 24.
    const uint32_t bits = uint32_t{value[0]} << 24 | uint32_t{value[1]} << 16 |
                          uint32_t{value[2]} << 8 | uint32_t{value[3]};
    box.push_back(std::bit_cast<float>(bits));
  }
  return box;
}

// The box is the same on every machine: a NaN coordinate is passed over and
// of equal values the later one counts, so zeros of either sign land as they come.
TEST(Lwo2Writer, BoundingBoxPassesOverNaNAndTakesEqualValuesInOrder) {
  ScratchDirectory directory;
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  // The y values are NaN, 3 and -1, giving -1 to 3. The z values are -0, 0 and 0, so the later
  // positive zero must win at both ends.
  layer.addPoint({1.0, std::nan(""), -0.0});
  layer.addPoint({-2.0, 3.0, 0.0});
  layer.addPoint({0.5, -1.0, 0.0});
  std::string error;
  ASSERT_TRUE(writeLwo2File(directory.file("box.lwo"), scene, error)) << error;
  const std::vector<float> box = boundingBox(fileBytes(directory.file("box.lwo")));
  ASSERT_EQ(box.size(), 6u);
  EXPECT_EQ(std::vector<float>(box.begin(), box.begin() + 2), (std::vector<float>{-2.0f, -1.0f}));
  EXPECT_EQ(std::vector<float>(box.begin() + 3, box.begin() + 5), (std::vector<float>{1.0f, 3.0f}));
  // Checked by sign because -0.0 == 0.0 is true and a comparison of values could not tell them
  // apart.
  EXPECT_FALSE(std::signbit(box[2])) << "low z";
  EXPECT_FALSE(std::signbit(box[5])) << "high z";
}

// A box taken block by block on several threads is the box of one walk over
// every point, to the sign of a zero: extremes in the first, a middle or the
// last block, ties across blocks and within one, a block of NaN.
TEST(Lwo2Writer, BoundingBoxOfManyBlocksIsTheBoxOfOneWalk) {
  constexpr uint32_t kPoints = 400000;  // more than three blocks of points
  struct Spot {
    uint32_t point;
    size_t axis;
    double value;
  };
  // In the first case z is -0 at point 5 and 0 at point 390000, so the low z is 0; the second case
  // swaps the two and gives -0. The point numbers are chosen to fall in particular blocks, so a
  // new block size in the writer calls for new numbers.
  const std::vector<std::vector<Spot>> cases = {
      {{5, 2, -0.0}, {390000, 2, 0.0}, {200000, 0, -3.0}, {7, 1, 9.0}},
      {{390000, 2, -0.0}, {5, 2, 0.0}, {399999, 0, -3.0}, {131072, 1, 9.0}, {131071, 1, 9.0}},
      {{262144, 2, 0.0}, {262145, 2, -0.0}, {0, 0, 7.0}, {300000, 0, 7.0}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    Scene scene;
    Layer &layer = scene.layers.emplace_back();
    // The background keeps x from 1 to about 2, y at 0.5 and z at 1, so the spots at -3, 0, 7 and
    // 9 are sure to be extremes.
    for (uint32_t k = 0; k < kPoints; ++k) layer.addPoint({1.0 + (k % 1000) * 0.001, 0.5, 1.0});
    for (uint32_t k = 140000; k < 150000; ++k) layer.points[k][1] = std::nan("");
    // Set last, so that neither the background nor the NaN stretch can overwrite a spot.
    for (const Spot &spot : cases[c]) layer.points[spot.point][spot.axis] = spot.value;
    // The three lows come first and then the three highs, as in the BBOX chunk.
    std::vector<uint32_t> expected(6);
    for (size_t axis = 0; axis < 3; ++axis) {
      double low = INFINITY, high = -INFINITY;
      for (const Position &point : layer.points) {
        if (point[axis] <= low) low = point[axis];  // NaN never passes; of equals the later counts
        if (point[axis] >= high) high = point[axis];
      }
      // Kept as bits, because comparing floats would accept a zero of the wrong sign.
      expected[axis] = std::bit_cast<uint32_t>(static_cast<float>(low));
      expected[axis + 3] = std::bit_cast<uint32_t>(static_cast<float>(high));
    }
    for (const char *threads : {"1", "5"}) {
      SCOPED_TRACE("case " + std::to_string(c) + ", " + threads + " threads");
      ScratchDirectory directory;
      // Must be a named variable: an unnamed object would be destroyed at the end of this line,
      // before the file is written.
      ScopedWriterThreads scoped(threads);
      std::string error;
      ASSERT_TRUE(writeLwo2File(directory.file("box.lwo"), scene, error)) << error;
      const std::vector<float> box = boundingBox(fileBytes(directory.file("box.lwo")));
      ASSERT_EQ(box.size(), 6u);
      std::vector<uint32_t> bits;
      for (float value : box) bits.push_back(std::bit_cast<uint32_t>(value));
      EXPECT_EQ(bits, expected);
    }
  }
}

TEST(Lwo2Writer, RefusesWhatTheFormatCannotHoldAndKeepsTheOldFile) {
  ScratchDirectory directory;
  const std::string path = directory.file("kept.lwo");
  writeText(path, "old content");
  struct Case {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the scene passed in.
    void (*spoil)(Scene &);
    const char *message;
  };
  // Each case breaks one thing. 70000, for instance, is too big for the two-byte layer number,
  // which ends at 65535.
  const Case cases[] = {
      {"too many corners",
       [](Scene &scene) {
         Layer &layer = scene.layers[0];
         // One corner over the limit: the count has ten bits, so 1023 is the most. All corners
         // name point 0, which exists, so nothing else is wrong with the polygon.
         std::vector<uint32_t> corners(1024, 0);
         layer.addPolygon(LWPOLTYPE_FACE, corners.data(), 1024, kNoTag);
       },
       "at most 1023"},
      {"layer number", [](Scene &scene) { scene.layers[0].number = 70000; }, "layer numbers"},
      {"corner without point",
       [](Scene &scene) {
         // The layer has points 0 to 5, so only 99 is missing.
         const uint32_t corners[3] = {0, 1, 99};
         scene.layers[0].addPolygon(LWPOLTYPE_FACE, corners, 3, kNoTag);
       },
       "missing point"},
  };
  for (const Case &testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Built anew for each case, so that the damage of one does not carry into the next.
    Scene scene = makeRichScene();
    testCase.spoil(scene);
    std::string error;
    EXPECT_FALSE(writeLwo2File(path, scene, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(testCase.message), std::string::npos) << error;
    const std::vector<uint8_t> old = fileBytes(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
  }
  // The old file is the only entry, so a refused write leaves no partial or temporary file beside
  // it.
  EXPECT_EQ(directory.entries().size(), 1u);
}

// ---------------------------------------------------------------- hand-made files

using Bytes = std::vector<uint8_t>;

// High byte first, as IFF files store numbers. The casts drop anything above 16 bits without a
// word, so callers keep values up to 65535.
void putU2(Bytes &bytes, uint32_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  bytes.push_back(static_cast<uint8_t>(value));
}

void putU4(Bytes &bytes, uint32_t value) {
  putU2(bytes, value >> 16);
  putU2(bytes, value & 0xFFFF);
}

// Reads exactly four characters, so id must have at least that many.
void putId(Bytes &bytes, const char *id) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(id[k]));
}

void putF4(Bytes &bytes, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  putU4(bytes, bits);
}

// Pads by the length of the whole buffer, so the string has to start at an even offset. "uv" takes
// three bytes with its zero and gets a fourth; "a" takes two and gets none.
void putS0(Bytes &bytes, const std::string &text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  if (bytes.size() % 2) bytes.push_back(0);
}

// The length field leaves out the pad byte: a body of three bytes states 3 but takes 8 + 3 + 1 =
// 12. With pad false, an odd chunk can end the file without it.
Bytes chunk(const char *id, const Bytes &body, bool pad = true) {
  Bytes bytes;
  putId(bytes, id);
  putU4(bytes, static_cast<uint32_t>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (pad && body.size() % 2) bytes.push_back(0);
  return bytes;
}

// FORM is at offset 0, its length at 4, the type at 8 and the first chunk at 12. Tests that damage
// single bytes rely on these offsets. The length includes the type, so a file without chunks
// states 4.
Bytes lwo2(std::initializer_list<Bytes> chunks) {
  Bytes body;
  putId(body, "LWO2");
  for (const Bytes &piece : chunks) body.insert(body.end(), piece.begin(), piece.end());
  Bytes bytes;
  putId(bytes, "FORM");
  putU4(bytes, static_cast<uint32_t>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

Bytes points(std::initializer_list<float> coordinates) {
  Bytes body;
  for (float value : coordinates) putF4(body, value);
  return chunk("PNTS", body);
}

Bytes triangleOfPoints() { return points({0, 0, 0, 1, 0, 0, 0, 0, 1}); }

// Corners are written in the two-byte form only, so indices must stay below 0xFF00.
Bytes polygons(const char *type, std::initializer_list<std::vector<uint32_t>> list) {
  Bytes body;
  putId(body, type);
  for (const std::vector<uint32_t> &corners : list) {
    putU2(body, static_cast<uint32_t>(corners.size()));
    for (uint32_t corner : corners) putU2(body, corner);
  }
  return chunk("POLS", body);
}

Bytes tags(std::initializer_list<std::string> list) {
  Bytes body;
  for (const std::string &tag : list) putS0(body, tag);
  return chunk("TAGS", body);
}

Bytes polygonTags(const char *type, std::initializer_list<std::pair<uint32_t, uint32_t>> list) {
  Bytes body;
  putId(body, type);
  for (const auto &[polygon, tag] : list) {
    putU2(body, polygon);
    putU2(body, tag);
  }
  return chunk("PTAG", body);
}

// Returns a bare body and not a chunk: the caller appends its entries and then wraps it as VMAP or
// VMAD, which begin alike.
Bytes mapHeader(const char *type, uint32_t dimension, const std::string &name) {
  Bytes body;
  putId(body, type);
  putU2(body, dimension);
  putS0(body, name);
  return body;
}

// Number, flags, a pivot of three floats, then the name. The optional parent is left out.
Bytes layerChunk(uint32_t number, const std::string &name) {
  Bytes body;
  putU2(body, number);
  putU2(body, 0);
  for (int k = 0; k < 3; ++k) putF4(body, 0);
  putS0(body, name);
  return chunk("LAYR", body);
}

Bytes concat(std::initializer_list<Bytes> pieces) {
  Bytes bytes;
  for (const Bytes &piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

// The name is only a label for errors, and the tests expect messages to begin with it.
bool readBytes(const Bytes &bytes, Scene &scene, std::string &error) {
  return readLwo2Bytes(bytes.data(), bytes.size(), "hostile.lwo", scene, error);
}

TEST(Lwo2Reader, RefusesHostileFilesWithTheFileAndTheProblem) {
  Bytes wrongLength = lwo2({triangleOfPoints()});
  // Byte 7 is the low byte of the FORM length. It goes from 48 to 68 in a file that has only 48
  // bytes after that field.
  wrongLength[7] += 20;  // the FORM claims more than the file holds
  Bytes overrun = lwo2({triangleOfPoints()});
  overrun[12 + 7] += 40;  // PNTS claims more than the FORM holds
  Bytes hugeCount = lwo2({triangleOfPoints()});
  hugeCount[12 + 4] = 0x7F;  // a PNTS of two gigabytes in a file of fifty bytes
  Bytes longPolygon;
  putId(longPolygon, "FACE");
  // Announces five corners, but only two follow.
  putU2(longPolygon, 5);
  putU2(longPolygon, 0);
  putU2(longPolygon, 1);
  Bytes vmapOutOfRange = mapHeader("WGHT", 1, "w");
  // The layer has points 0 to 2, so 3 is the first index out of range.
  putU2(vmapOutOfRange, 3);
  putF4(vmapOutOfRange, 1);
  // One entry of this dimension would need 65535 * 4 = 262140 bytes of values; four follow.
  Bytes vmapCutOff = mapHeader("TXUV", 65535, "uv");
  putU2(vmapCutOff, 0);
  putF4(vmapCutOff, 1);
  Bytes vmadPolygon = mapHeader("TXUV", 2, "uv");
  putU2(vmadPolygon, 0);
  // The layer in this case has a single polygon, number 0.
  putU2(vmadPolygon, 1);
  putF4(vmadPolygon, 0);
  putF4(vmadPolygon, 0);
  Bytes surfaceOverrun;
  putS0(surfaceOverrun, "Ground");
  putS0(surfaceOverrun, "");
  putId(surfaceOverrun, "COLR");
  // The sub-chunk claims 200 bytes although the SURF chunk ends right here.
  putU2(surfaceOverrun, 200);
  const Bytes unterminated{'a', 'b', 'c', 'd'};

  struct Case {
    const char *name;
    Bytes bytes;
    const char *message;
  };
  const Case cases[] = {
      {"empty file", {}, "too short"},
      {"not IFF", Bytes(16, 'x'), "does not start with FORM"},
      {"older object format", [] {
         Bytes bytes = lwo2({});
         // Byte 11 is the last letter of the form type, which turns LWO2 into LWOB.
         bytes[11] = 'B';
         bytes[10] = 'O';
         return bytes;
       }(), "form type is LWOB"},
      {"form longer than file", wrongLength, "truncated"},
      {"chunk overruns form", overrun, "chunk PNTS at offset 12 overruns its parent"},
      {"count beyond the file", hugeCount, "overruns its parent"},
      {"points of 13 bytes", lwo2({chunk("PNTS", Bytes(13, 0))}), "not a whole number of points"},
      {"point index out of range", lwo2({triangleOfPoints(), polygons("FACE", {{0, 1, 3}})}),
       "polygon 0 refers to point 3 is out of range: the layer holds 3"},
      {"polygon cut off", lwo2({triangleOfPoints(), chunk("POLS", longPolygon)}), "cut off"},
      {"polygons before points", lwo2({polygons("FACE", {{0, 1, 2}})}), "out of range"},
      {"tag out of range",
       lwo2({tags({"a"}), triangleOfPoints(), polygons("FACE", {{0, 1, 2}}),
             polygonTags("SURF", {{0, 1}})}),
       "tag 1 is out of range: TAGS holds 1"},
      {"tagged polygon out of range",
       lwo2({tags({"a"}), triangleOfPoints(), polygons("FACE", {{0, 1, 2}}),
             polygonTags("SURF", {{1, 0}})}),
       "polygon 1 is out of range"},
      {"map point out of range", lwo2({triangleOfPoints(), chunk("VMAP", vmapOutOfRange)}),
       "point 3 is out of range"},
      {"map values cut off", lwo2({triangleOfPoints(), chunk("VMAP", vmapCutOff)}), "cut off"},
      {"per-polygon value of a missing polygon",
       lwo2({triangleOfPoints(), polygons("FACE", {{0, 1, 2}}), chunk("VMAD", vmadPolygon)}),
       "polygon 1 is out of range"},
      {"surface sub-chunk overrun", lwo2({chunk("SURF", surfaceOverrun)}),
       "sub-chunk COLR at offset"},
      {"unterminated tag", lwo2({chunk("TAGS", unterminated)}), "cut off"},
      {"chunk header cut off", [] {
         Bytes bytes = concat({lwo2({}), Bytes{'P', 'N'}});
         // Raises the length from 4 to 6, so the stray bytes count as the start of a chunk whose
         // header would need eight.
         bytes[7] += 2;  // the FORM holds the two stray bytes
         return bytes;
       }(), "the chunk header at offset 12 is cut off"},
  };
  for (const Case &testCase : cases) {
    SCOPED_TRACE(testCase.name);
    Scene scene;
    // A marker to show that a failed read leaves the caller's scene alone, even if the problem
    // comes late in the file.
    scene.tags = {"untouched"};
    std::string error;
    EXPECT_FALSE(readBytes(testCase.bytes, scene, error));
    EXPECT_EQ(error.rfind("hostile.lwo: ", 0), 0u) << error;
    EXPECT_NE(error.find(testCase.message), std::string::npos) << error;
    EXPECT_EQ(scene.tags, std::vector<std::string>{"untouched"});
  }
}

TEST(Lwo2Reader, ReadsOddButSoundFiles) {
  Bytes seam = mapHeader("TXUV", 2, "uv");
  putU2(seam, 2);
  putU2(seam, 0);  // polygon 0 of the second POLS chunk: polygon 1 of the layer
  putF4(seam, 0.25f);
  putF4(seam, 0.75f);
  // Four oddities in one file. Chunks that are skipped must still be stepped over by their exact
  // length, or the chunks behind them would be misread.
  const Bytes file = lwo2({
      chunk("XYZW", Bytes{1, 2, 3}),  // unknown, odd length, padded
      triangleOfPoints(),             // before any LAYR: implicit layer 0
      polygons("FACE", {{}, {0}, {0, 1}}),
      polygonTags("SMGP", {{0, 0}}),  // a tag type that is not kept
      layerChunk(5, "second"),
      layerChunk(6, "empty"),
  });
  Scene scene;
  std::string error;
  ASSERT_TRUE(readBytes(file, scene, error)) << error;
  ASSERT_EQ(scene.layers.size(), 3u);
  EXPECT_EQ(scene.layers[0].number, 0);
  ASSERT_EQ(scene.layers[0].polygons.size(), 3u);
  // Polygon k was given k corners, so this checks both the counts and the order.
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(scene.layers[0].polygons[k].cornerCount, k);
  EXPECT_EQ(scene.layers[1].number, 5);
  EXPECT_EQ(scene.layers[2].name, "empty");
  EXPECT_TRUE(scene.layers[2].points.empty());

  const Bytes twoRuns = lwo2({
      points({0, 0, 0, 1, 0, 0, 0, 0, 1}),
      polygons("FACE", {{0, 1, 2}}),
      polygons("PTCH", {{2, 1, 0}}),
      chunk("VMAD", seam),
      chunk("ABCD", Bytes{9}, false),  // odd length, last chunk, no pad byte
  });
  // Reads into the scene that still holds the three layers of the first file.
  ASSERT_TRUE(readBytes(twoRuns, scene, error)) << error;
  const Layer &layer = scene.layers[0];
  ASSERT_EQ(layer.discontinuousMaps.size(), 1u);
  // Point 2 of polygon 1, although the file says 0: the polygon of the first POLS chunk is added.
  // Fatal, since the next line dereferences the result.
  ASSERT_NE(layer.discontinuousMaps[0].find(2, 1), nullptr);
  EXPECT_EQ(layer.discontinuousMaps[0].find(2, 1)[1], 0.75f);

  ASSERT_TRUE(readBytes(lwo2({tags({"only tags"})}), scene, error)) << error;
  // One layer and not more shows that a read replaces the old content of the scene. A file without
  // any geometry still gives layer 0.
  ASSERT_EQ(scene.layers.size(), 1u);
  EXPECT_EQ(scene.layers[0].number, 0);
}

// Every prefix of a valid file, read as it is and with the FORM length made to
// fit it, so that the cut falls inside each chunk in turn: an error or a sound
// scene, never a read past the bytes (the sanitizer run checks that).
TEST(Lwo2Reader, EveryTruncationIsRefusedOrSound) {
  Scene small = makeRichScene();
  // Every prefix is read from its start, so the work grows with the square of the file's length;
  // the layer of 70000 points would make that far too slow.
  small.layers.erase(small.layers.begin() + 1);
  ScratchDirectory directory;
  const std::string path = directory.file("small.lwo");
  std::string error;
  ASSERT_TRUE(writeLwo2File(path, small, error)) << error;
  const Bytes whole = fileBytes(path);
  for (size_t size = 0; size < whole.size(); ++size) {
    Bytes prefix(whole.begin(), whole.begin() + static_cast<long>(size));
    Scene scene;
    // With the FORM length as written, a shorter file can never hold what it claims, so every
    // prefix must be refused.
    EXPECT_FALSE(readBytes(prefix, scene, error)) << size;
    // Below 12 bytes the FORM header and type are incomplete, and below 8 the subtraction in the
    // next line would wrap around.
    if (size < 12) continue;
    const uint32_t formLength = static_cast<uint32_t>(size - 8);
    // Rewrites the length high byte first, with shifts of 24, 16, 8 and 0. A prefix of 50 bytes
    // gets 42.
    for (unsigned k = 0; k < 4; ++k)
      prefix[4 + k] = static_cast<uint8_t>(formLength >> (24 - 8 * k));
    if (!readBytes(prefix, scene, error)) {
      EXPECT_EQ(error.rfind("hostile.lwo: ", 0), 0u) << error;
      continue;
    }
    // Some cuts fall between chunks and leave a valid shorter file. It may be accepted as long as
    // its corners name points that were read.
    for (const Layer &layer : scene.layers) {
      for (uint32_t corner : layer.corners) EXPECT_LT(corner, layer.points.size()) << size;
    }
  }
}

TEST(Lwo2Reader, MissingFileIsNamed) {
  Scene scene;
  std::string error;
  EXPECT_FALSE(readLwo2File("/nonexistent/field.lwo", scene, error));
  // The path is followed at once by the reason, so the user learns which file could not be opened.
  EXPECT_EQ(error.rfind("/nonexistent/field.lwo: cannot open", 0), 0u) << error;
}

}  // namespace
