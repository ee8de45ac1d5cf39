// Files that reach the Assimp importer and the readers of our own formats:
// what a file claims is checked against what it holds, a file refers only to
// files beside it, only regular files are opened, and every fault is an error
// naming the file.
#include "formats/import_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <nlohmann/json.hpp>

#include "formats/assimp_reader.h"
#include "formats/file_bytes.h"
#include "formats/file_extension.h"
#include "formats/lwo2_reader.h"
#include "formats/obj_reader.h"
#include "formats/scene_io.h"
#include "gui/png_picture.h"
#include "modeler/formats/format_test_support.h"

namespace {

using Json = nlohmann::json;

// Encodes three bytes at a time as four digits of six bits, padding the last group with =. The 44
// bytes of triangleBuffer leave a group of two bytes and so end in one =.
std::string base64(const std::string &bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    uint32_t group = uint32_t(uint8_t(bytes[at])) << 16;
    if (at + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[at + 1])) << 8;
    if (at + 2 < bytes.size()) group |= uint8_t(bytes[at + 2]);
    for (size_t k = 0; k < 4; ++k) {
      // With r bytes left, digit k is written when k <= r: one byte gives two digits and ==, two
      // bytes give three digits and =. The byte "M" becomes "TQ==".
      text += at + k <= bytes.size() + (k == 0 ? 1 : 0) && k <= bytes.size() - at
                  ? kDigits[(group >> (18 - 6 * k)) & 63]
                  : '=';
    }
  }
  return text;
}

template <typename T>
void append(std::string &bytes, T value) {
  // Bytes are copied in the order of the machine, which must be little-endian for the .glb and
  // .stl files built here to be valid.
  bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// One triangle: three float positions, then three 16-bit indices and a pad.
std::string triangleBuffer(float firstX = 0) {
  // Nine floats take bytes 0 to 35 and four indices bytes 36 to 43. triangleGltf's views and the
  // tests that patch single bytes rely on this layout.
  std::string bytes;
  for (float value : {firstX, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}) append(bytes, value);
  for (uint16_t index : {0, 1, 2, 0}) append(bytes, index);
  return bytes;
}

// A triangle whose buffer has the given uri (none: the binary chunk of a .glb).
Json triangleGltf(const std::optional<std::string> &uri, size_t bufferLength = 44) {
  Json buffer = {{"byteLength", bufferLength}};
  if (uri) buffer["uri"] = *uri;
  // The sizes agree exactly: 3 points of 12 bytes fill the 36 bytes of view 0, and 3 indices of 2
  // bytes fill the 6 of view 1. Each test then breaks one of these numbers, so that the refusal
  // can be traced to it.
  return {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"mesh", 0}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
      {"buffers", {buffer}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
        {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
      {"accessors",
       {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
         {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
        {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
  };
}

std::string dataUri(const std::string &bytes) {
  return "data:application/octet-stream;base64," + base64(bytes);
}

// The JSON is padded with spaces to a multiple of four, as the container requires, before its size
// is written. The binary part is not padded, so callers must pass a multiple of four, such as the
// 44 bytes of triangleBuffer.
std::string glb(std::string json, const std::string &binary) {
  while (json.size() % 4) json += ' ';
  std::string bytes = "glTF";
  append(bytes, uint32_t{2});
  // The total counts the 12-byte file header and an 8-byte header for each of the two chunks.
  append(bytes, uint32_t(12 + 8 + json.size() + 8 + binary.size()));
  append(bytes, uint32_t(json.size()));
  bytes += "JSON" + json;
  append(bytes, uint32_t(binary.size()));
  // The explicit length keeps the zero byte, at which a plain literal would end.
  bytes += std::string("BIN\0", 4) + binary;
  return bytes;
}

// The header is 154 bytes long, and expected offsets in the cases below count on it: after two
// vertex lines of 6 bytes the third starts at 166, and the face line starts at 172.
const char *const kPlyHeader =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

// The count in the header is separate from the triangles written, so a file can claim more than it
// holds. Each triangle takes 50 bytes after the 84 of header and count, and firstX lands at offset
// 84 + 12 = 96, behind the first normal.
std::string binaryStl(uint32_t claimedTriangles, uint32_t triangles, float firstX = 0) {
  std::string bytes(80, ' ');
  append(bytes, claimedTriangles);
  for (uint32_t t = 0; t < triangles; ++t) {
    for (float value : {0.0f, 0.0f, 1.0f, firstX, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f})
      append(bytes, value);
    append(bytes, uint16_t{0});
  }
  return bytes;
}

// Big-endian LWO2 with one PNTS chunk.
std::string lwo2Points(std::initializer_list<float> coordinates) {
  std::string body;
  for (float value : coordinates) {
    uint32_t bits;
    // Copying the bits into an integer lets the shifts below write the highest byte first on any
    // machine.
    std::memcpy(&bits, &value, 4);
    for (int shift = 24; shift >= 0; shift -= 8) body += char(bits >> shift);
  }
  const auto u4 = [](uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char(value >> shift);
    return bytes;
  };
  const std::string chunk = "PNTS" + u4(uint32_t(body.size())) + body;
  // The FORM size covers the four bytes of LWO2 and the whole chunk with its 8-byte header, but
  // not FORM and the size itself. Coordinates therefore start at offset 20.
  return "FORM" + u4(uint32_t(4 + chunk.size())) + "LWO2" + chunk;
}

// Reads through the reader the command line picks for the extension; a
// preset through the file reading the preset shelf uses, a picture as the
// shelf shows it.
bool readInput(const std::string &path, Scene &scene, std::string &error) {
  // Pictures and presets leave scene as it was; for them the result tells only whether the file
  // could be read.
  const std::string extension = lowerExtension(path);
  if (extension == ".png") {
    RasterImage picture(1, 1, {0, 0, 0});
    return readPngPicture(path, picture, error);
  }
  if (extension == ".preset") {
    std::vector<uint8_t> bytes;
    return readFileBytes(path, bytes, error);
  }
  if (extension == ".obj" || extension == ".lwo") return readSceneFile(path, scene, error);
  return readAssimpFile(path, scene, error);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty directory that
// is removed when it ends.
class ImportGuardTest : public ::testing::Test {
 protected:
  std::string file(const std::string &name, const std::string &content) const {
    const std::string path = directory_.file(name);
    writeText(path, content);
    return path;
  }

  static bool read(const std::string &path, Scene &scene, std::string &error) {
    return readInput(path, scene, error);
  }

  // Checks the whole contract of a refusal: the reader returns false, the error starts with the
  // path and holds each fragment, and the caller's scene is unchanged.
  void expectRefused(const std::string &path, std::initializer_list<std::string> fragments) {
    SCOPED_TRACE(path);
    Scene scene;
    // The marker tag shows up a reader that clears or fills the scene before it has accepted the
    // file.
    scene.tags = {"untouched"};
    std::string error;
    EXPECT_FALSE(read(path, scene, error));
    // Searching backwards from position 0 can match only at the start, so a path further along in
    // the message does not pass.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    for (const std::string &fragment : fragments) {
      EXPECT_NE(error.find(fragment), std::string::npos) << error << "\n  lacks: " << fragment;
    }
    EXPECT_EQ(scene.tags, std::vector<std::string>{"untouched"});
  }

  ScratchDirectory directory_;
};

TEST_F(ImportGuardTest, ClaimedSizesAreCheckedAgainstTheFileBeforeAnythingIsAllocated) {
  // The file is exactly 22 bytes, as its header says, so the only false number is the chunk's
  // size: 4294967280 claimed where the two bytes {} follow.
  std::string hugeJsonChunk = "glTF";
  append(hugeJsonChunk, uint32_t{2});
  append(hugeJsonChunk, uint32_t{22});
  append(hugeJsonChunk, uint32_t{0xFFFFFFF0});
  hugeJsonChunk += "JSON{}";
  std::string longHeader = glb(triangleGltf(std::nullopt).dump(), triangleBuffer());
  // Bytes 8 to 11 hold the total length, lowest byte first, so this sets its top byte and claims
  // over 2 GB.
  longHeader[11] = char(0x7F);
  // A finding of the fuzzer: a chunk claiming 1.7 GB in a file of 58 bytes.
  const std::string fuzzFinding("glTF\x02\x00\x00\x00\x00\x00\x00\x00ssetJSON\x22$: et\x04glTF5\x00\x00\x00\x00\x00\x00\x00ssetJSON\x22$: e\x22\xFF\xFF\xFF\xF1\x22", 58);
  Json tooLongBuffer = triangleGltf(dataUri(triangleBuffer()), 1 << 30);
  Json viewPastBuffer = triangleGltf(dataUri(triangleBuffer()));
  // View 1 starts at byte 36 of a 44-byte buffer, so only its length is wrong.
  viewPastBuffer["bufferViews"][1]["byteLength"] = 4000000000u;
  Json accessorPastView = triangleGltf(dataUri(triangleBuffer()));
  // At 12 bytes each, these points would need 3.6 GB from a view of 36 bytes.
  accessorPastView["accessors"][0]["count"] = 300000000;
  Json zerosWithoutView = triangleGltf(dataUri(triangleBuffer()));
  // An accessor without a view stands for zeros in glTF. No view limits its count, so the count
  // has to be held against the size of the file.
  zerosWithoutView["accessors"][0].erase("bufferView");
  zerosWithoutView["accessors"][0]["count"] = 1000000000;
  // The 24 bytes after the header are two whole vertices, so the data ends in number 2, counted
  // from 0.
  const std::string binaryPly = std::string("ply\nformat binary_little_endian 1.0\n") +
                                "element vertex 1000000000\nproperty float x\nproperty float y\n"
                                "property float z\nend_header\n" + std::string(24, '\0');

  struct Case {
    const char *name;
    std::string content;
    const char *fragment;
  };
  // In wrapped.stl, 85899346 triangles of 50 bytes make 4294967300, which is 4 in 32 bits. With
  // the 84 bytes before them that gives 88, exactly the size of the file, so a size computed in 32
  // bits would accept it. In short.stl the sum is 84 + 1000 * 50 = 50084 against 84 + 2 * 50 =
  // 184.
  const Case cases[] = {
      {"json-chunk.glb", hugeJsonChunk, "chunk 0 at offset 12 claims 4294967280 bytes but 2 follow"},
      {"long-header.glb", longHeader, "header claims"},
      {"fuzz-finding.glb", fuzzFinding, "header claims 0 bytes"},
      {"buffer.gltf", tooLongBuffer.dump(), "buffer 0 claims 1073741824 bytes"},
      {"view.gltf", viewPastBuffer.dump(), "buffer view 1 reaches past the end of its buffer"},
      {"accessor.gltf", accessorPastView.dump(), "accessor 0 claims 300000000 elements"},
      {"zeros.gltf", zerosWithoutView.dump(), "more than the file holds"},
      {"count.ply", binaryPly, "announces 1000000000 vertex elements but the file ends in number 2"},
      {"wrapped.stl", binaryStl(0x051EB852, 0) + "abcd", "counts 85899346 triangles"},
      {"short.stl", binaryStl(1000, 2), "takes 50084 bytes, but the file holds 184"},
      {"counts.off", "OFF\n1000000000 1000000000 0\n0 0 0\n3 0 0 0\n", "more than the file has lines"},
  };
  for (const Case &testCase : cases) {
    expectRefused(file(testCase.name, testCase.content), {testCase.fragment});
  }
}

TEST_F(ImportGuardTest, JsonNestedDeeperThanTheBoundIsRefusedBeforeTheImporterSeesIt) {
  const size_t deep = 200000;
  const std::string nested = std::string(deep, '[') + std::string(deep, ']');
  const std::string deepGltf = "{\"asset\":{\"version\":\"2.0\"},\"extras\":" + nested + "}";
  expectRefused(file("deep.gltf", deepGltf), {"nests deeper than 512 levels"});
  // The same JSON inside a .glb has to meet the same bound, so the depth check must cover both
  // containers.
  expectRefused(file("deep.glb", glb(deepGltf, triangleBuffer())), {"nests deeper than 512"});

  // At the bound the file reads; brackets inside strings do not count.
  Json atBound = triangleGltf(dataUri(triangleBuffer()));
  // The outer object is one level itself, so kMaxJsonDepth - 1 arrays inside it reach the bound
  // exactly; one more would be refused.
  atBound["extras"] = Json::parse(std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']'));
  // These 1000 brackets are text. A count that does not follow strings and their quotes would
  // refuse this file.
  atBound["nodes"][0]["name"] = std::string(1000, '[');
  Scene scene;
  std::string error;
  EXPECT_TRUE(readAssimpFile(file("bound.gltf", atBound.dump()), scene, error)) << error;
}

TEST_F(ImportGuardTest, AFileRefersOnlyToFilesInItsOwnFolderOrBelow) {
  ASSERT_EQ(mkdir(directory_.file("scene").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(directory_.file("scene/sub").c_str(), 0755), 0);
  // The file above the folder exists and holds a usable buffer, so a refusal below cannot be put
  // down to a missing or broken file.
  file("outside.bin", triangleBuffer());
  file("scene/sub/ground.bin", triangleBuffer());
  // Both links have harmless names inside the folder, so judging the text of a reference is not
  // enough: the place it resolves to counts as well.
  ASSERT_EQ(symlink(directory_.file("outside.bin").c_str(), directory_.file("scene/link.bin").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", directory_.file("scene/zero.bin").c_str()), 0);

  // The list reaches outside by plain steps up, steps hidden behind a subfolder, percent escapes,
  // backslashes, absolute paths, a file: address and links.
  for (const std::string reference :
       {"../outside.bin", "sub/../../outside.bin", "%2e%2e/outside.bin", "..\\outside.bin",
        "/etc/passwd", "file:///etc/passwd", "../../../../etc/passwd", "link.bin", "zero.bin"}) {
    const std::string path = file("scene/refers.gltf", triangleGltf(reference).dump());
    // The message must quote the reference as the file spells it, so %2e%2e appears undecoded.
    expectRefused(path, {"\"" + reference + "\""});
  }
  // The buffer is embedded and valid, which leaves the image as the only reference to refuse.
  Json image = triangleGltf(dataUri(triangleBuffer()));
  image["images"] = {{{"uri", "../../secret.png"}}};
  expectRefused(file("scene/image.gltf", image.dump()), {"image 0 refers to \"../../secret.png\""});

  // A step up is allowed as long as the path never leaves the folder, as in sub/./../sub. A data:
  // URI names no file at all and is accepted too.
  for (const std::string &reference : {std::string("sub/ground.bin"), std::string("./sub/ground.bin"),
                                       std::string("sub/./../sub/ground.bin"),
                                       dataUri(triangleBuffer())}) {
    SCOPED_TRACE(reference);
    Scene scene;
    std::string error;
    EXPECT_TRUE(readAssimpFile(file("scene/fine.gltf", triangleGltf(reference).dump()), scene, error))
        << error;
    EXPECT_EQ(scene.layers.at(0).polygons.size(), 1u);
  }
}

TEST_F(ImportGuardTest, MalformedFilesTheImporterWouldAcceptAreErrorsNamingTheFile) {
  Json badIndex = triangleGltf(std::nullopt);
  std::string indices = triangleBuffer();
  // Indices start at byte 36 and take two bytes each, so 38 is the low byte of the second one; its
  // high byte stays 0.
  indices[38] = 9;  // the second corner refers to vertex 9 of 3
  struct Case {
    const char *name;
    std::string content;
    const char *fragment;
  };
  // Offsets in the messages count from the start of the file. In index.off the first line takes 4
  // bytes, the counts 6 and three vertices 18, so face 0 is at 28. In returns.stl the first
  // carriage return follows 48 bytes: 8 + 19 + 11 for the lines before and 10 for "vertex 0 0".
  // Editing a case's text means working out its offset again.
  const Case cases[] = {
      {"cut.ply", std::string(kPlyHeader) + "0 0 0\n1 0 0\n1 1 0\n3 0 1", "file is cut short"},
      {"header.ply", "ply\nformat ascii 1.0\nelement vertex 3\nend_", "no end_header line"},
      {"points.ply",
       "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n0 0 0\n",
       "contains no faces"},
      {"index.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n1 1 0\n3 0 1 5\n", "face 0 at offset 28 refers to vertex 5"},
      {"corners.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n1 1 0\n3 0 1\n", "fewer than its 3 corners"},
      {"index.glb", glb(badIndex.dump(), indices), "has no faces"},
      {"facet.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendloop\nendfacet\nendsolid\n",
       "where vertex belongs"},
      // Forms on which the importer overruns the heap, leaks or never returns.
      {"twice.ply",
       "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nproperty float x\n"
       "end_header\n",
       "the property x comes twice"},
      {"type.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty nt x\nend_header\n0\n",
       "unknown type \"nt\""},
      {"tail.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\v0\n",
       "a control byte in the header"},
      {"word.ply", std::string(kPlyHeader) + "0 0 0\n1 0 0\nint 1 0\n3 0 1 2\n",
       "vertex number 2 at offset 166: \"int\" is not a number"},
      {"returns.stl",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\r\r\r 0\nvertex 1 0 0\nvertex 1 1 0\n"
       "endloop\nendfacet\nendsolid x\n",
       "a control byte (13) at offset 48"},
      {"fraction.ply", std::string(kPlyHeader) + "0 0 0\n1 0 0\n1 1 0\n3 0 1 2.5\n",
       "face number 0 at offset 172: \"2.5\" does not fit the type of vertex_indices"},
      {"list.ply",
       "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty list uchar int i\n"
       "end_header\n3e20 1 2\n",
       "a list property in the vertex element"},
      {"faces.ply", "ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int vertex_indices\n"
       "element vertex 1\nproperty float x\nend_header\n0\n0\n",
       "no vertex element before the faces"},
      {"digits.ply", "ply\nformat ascii 1.0\nelement 888888vertex 1\nproperty float x\nend_header\n0\n",
       "an element line that is not NAME COUNT"},
      {"base64.gltf", triangleGltf("data:application/octet-stream;base64,AAA*").dump(),
       "buffer 0 has a data: URI whose base64 text is malformed"},
      {"name.stl", "solid " + std::string(1100, 'a') + "\nendsolid\n", "a solid name longer than 1000 bytes"},
      {"media.gltf", triangleGltf("data:application/" + std::string(200, 'x') + ";base64,AAAA").dump(),
       "a data: URI whose media type is longer than 100 bytes"},
      {"long.off", "OFF\n3 1 0\n0 0 0" + std::string(5000, ' ') + "\n1 0 0\n1 1 0\n3 0 1 2\n",
       "a line longer than 4095 bytes"},
  };
  for (const Case &testCase : cases) {
    expectRefused(file(testCase.name, testCase.content), {testCase.fragment});
  }
}

TEST_F(ImportGuardTest, NonFiniteCoordinatesAreRefusedByEveryReaderNamingOffsetAndPoint) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  std::string binaryPly = "ply\nformat binary_big_endian 1.0\nelement vertex 2\nproperty float x\n"
                          "property float y\nproperty float z\nend_header\n";
  const size_t plyBody = binaryPly.size();
  // The first vertex is 12 zero bytes. The x of the second is the big-endian bit pattern of
  // infinity, so the expected offset is plyBody + 12.
  binaryPly += std::string(12, '\0') + std::string("\x7F\x80\0\0", 4) + std::string(8, '\0');
  Json gltf = triangleGltf(dataUri(triangleBuffer(nan)));
  // The declared bounds go, so that the NaN itself is what the reader has to report and not a
  // conflict with min and max.
  gltf["accessors"][0].erase("min");
  gltf["accessors"][0].erase("max");

  struct Case {
    const char *name;
    std::string content;
    std::vector<std::string> fragments;
  };
  // Points count from 0 but lines from 1, so the second line of points.obj holds point 1. The text
  // cases give the offset of the bad number itself: in points.off -inf is at 4 + 6 + 6 + 4 = 20.
  // The LWO2 case gives the start of the point, 20 + 2 * 12 = 44, though its y is at fault. In
  // single.off 1e39 is finite as a double but beyond the range of a float.
  const Case cases[] = {
      {"points.obj", "v 0 0 0\nv 1 nan 0\n", {"line 2", "point 1"}},
      {"points.lwo", lwo2Points({0, 0, 0, 1, 0, 0, 0, inf, 0}), {"point 2 at offset 44", "not a finite"}},
      {"ascii.ply", std::string(kPlyHeader) + "0 0 0\n1 inf 0\n1 1 0\n3 0 1 2\n",
       {"point 1 at offset " + std::to_string(std::string(kPlyHeader).size() + 8), "not a finite"}},
      {"binary.ply", binaryPly, {"point 1 at offset " + std::to_string(plyBody + 12)}},
      {"ascii.stl",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 nan 0\n"
       "endloop\nendfacet\nendsolid x\n",
       {"point 2 at offset 73"}},
      {"binary.stl", binaryStl(1, 1, inf), {"point 0 at offset 96"}},
      {"points.off", "OFF\n3 1 0\n0 0 0\n1 0 -inf\n1 1 0\n3 0 1 2\n", {"point 1 at offset 20"}},
      {"single.off", "OFF\n3 1 0\n0 0 0\n1 0 1e39\n1 1 0\n3 0 1 2\n", {"point 1 at offset 20"}},
      {"points.gltf", gltf.dump(), {"mesh 0 vertex 0", "not a finite"}},
  };
  // Unlike expectRefused, this loop makes no demand on what the scene holds after a failure.
  for (const Case &testCase : cases) {
    const std::string path = file(testCase.name, testCase.content);
    SCOPED_TRACE(path);
    Scene scene;
    std::string error;
    EXPECT_FALSE(read(path, scene, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    for (const std::string &fragment : testCase.fragments) {
      EXPECT_NE(error.find(fragment), std::string::npos) << error << "\n  lacks: " << fragment;
    }
  }
}

TEST_F(ImportGuardTest, AByteOrderMarkIsSkippedInEveryTextFormat) {
  const std::string mark = kUtf8ByteOrderMark;
  struct Case {
    const char *name;
    std::string content;
  };
  const Case cases[] = {
      {"ground.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"},
      {"ground.ply", std::string(kPlyHeader) + "0 0 0\n1 0 0\n1 1 0\n3 0 1 2\n"},
      {"ground.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n1 1 0\n3 0 1 2\n"},
      {"ground.stl",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
       "endloop\nendfacet\nendsolid x\n"},
      {"ground.gltf", triangleGltf(dataUri(triangleBuffer())).dump()},
  };
  for (const Case &testCase : cases) {
    // The mark goes before the first keyword, so a reader that does not skip it would no longer
    // recognise the start of the file.
    const std::string path = file(testCase.name, mark + testCase.content);
    SCOPED_TRACE(path);
    Scene scene;
    std::string error;
    ASSERT_TRUE(read(path, scene, error)) << error;
    const Layer &layer = scene.layers.at(0);
    ASSERT_EQ(layer.points.size(), 3u);
    // Both counts have to hold before the loop below may read three entries of corners.
    ASSERT_EQ(layer.polygons.size(), 1u);
    std::vector<Position> corners;
    for (uint32_t k = 0; k < 3; ++k) corners.push_back(layer.points[layer.corners[k]]);
    // Readers may order points differently or start the polygon at another corner, so the
    // positions are compared as a sorted set. Winding is therefore not checked here.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<Position>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  }
}

// Reads path on another thread; a reader that waits on a FIFO is released by
// opening the FIFO's other end, and the test then fails instead of hanging.
bool readWithoutWaiting(const std::string &path, std::string &error) {
  // The lambda takes its own copy of path and returns the result as a value, so the two threads
  // share nothing.
  auto reading = std::async(std::launch::async, [path] {
    Scene scene;
    std::string problem;
    const bool read = readInput(path, scene, problem);
    return std::make_pair(read, problem);
  });
  if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // A reader blocked in opening a FIFO continues once a writer appears, and finds the end of the
    // file when the writer closes. O_NONBLOCK makes this open fail at once, instead of waiting in
    // turn, if no reader is there.
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    reading.wait();
    error = "the reader waited on the file";
    // Returning true reports the file as accepted, which the caller's EXPECT_FALSE turns into a
    // failure.
    return true;
  }
  const auto [read, problem] = reading.get();
  error = problem;
  return read;
}

TEST_F(ImportGuardTest, OnlyRegularFilesAreOpenedOnEveryInputPath) {
  for (const char *name : {"in.obj", "in.lwo", "in.ply", "in.gltf", "in.glb", "in.preset", "in.png"}) {
    // The kind goes in front of the name so that the extension stays last and readInput still
    // picks the reader meant for it.
    const std::string fifo = directory_.file(std::string("fifo-") + name);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = directory_.file(std::string("zero-") + name);
    // The path is a link, but the expected message speaks of a device, so the kind must be taken
    // from the link's target.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string folder = directory_.file(std::string("dir-") + name);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const auto &[path, kind] : {std::pair{fifo, "a FIFO"}, {zero, "a device"}, {folder, "a directory"}}) {
      SCOPED_TRACE(path);
      std::string error;
      EXPECT_FALSE(readWithoutWaiting(path, error));
      // The whole message is compared, so the readers behind readInput, including those for
      // presets and pictures, must word this refusal alike.
      EXPECT_EQ(error, path + ": " + kind + ", not a regular file: refused");
    }
  }
}

// Tests the rule on the text alone, without files: an empty answer means the reference is allowed,
// and other text says what is wrong with it.
TEST(ReferenceRule, AllowsTheFolderAndBelowOnly) {
  for (const char *fine : {"a.bin", "sub/a.bin", "./a.bin", "sub/../a.bin", "a b.bin"}) {
    EXPECT_EQ(referenceProblem(fine), "") << fine;
  }
  // Both kinds of slash separate folders, and a drive letter or a scheme such as http: is refused
  // even though it does not start with a slash.
  for (const char *refused : {"", "..", "../a.bin", "sub/../../a.bin", "/a.bin", "\\a.bin",
                              "C:/a.bin", "http://host/a.bin", "sub\\..\\..\\a.bin"}) {
    EXPECT_NE(referenceProblem(refused), "") << refused;
  }
  // Decoding takes hex digits of either case and does not judge the result: ../ comes out as it
  // is, so the reference rule has to be applied after decoding.
  EXPECT_EQ(percentDecoded("%2E%2e/a%20b.bin"), "../a b.bin");
  // An escape that is cut short or not hexadecimal gives no value at all, instead of passing
  // through as literal text.
  EXPECT_EQ(percentDecoded("a%2"), std::nullopt);
  EXPECT_EQ(percentDecoded("a%zz"), std::nullopt);
}

}  // namespace
