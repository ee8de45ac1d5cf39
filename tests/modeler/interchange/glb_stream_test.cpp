// The .glb container is written beside tinygltf, not by it; what tinygltf
// makes of the same document must be the same bytes.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <sstream>
#include <string>

#include "formats/gltf_writer.h"
#include "modeler/formats/format_test_support.h"

namespace {

void addFace(Layer &layer, std::initializer_list<uint32_t> points, int32_t surface) {
  const std::vector<uint32_t> corners(points);
  layer.addPolygon(LWPOLTYPE_FACE, corners.data(), uint32_t(corners.size()), surface);
}

// Buffers of every padding (1 to 3 points of a three-float attribute leave
// the binary chunk's length at each remainder), with UVs, weights and two
// surfaces.
Scene fieldScene(uint32_t strips) {
  Scene scene;
  const int32_t grass = scene.tagIndex("grass");
  const int32_t ground = scene.tagIndex("ground");
  scene.surface("grass").colour = {0.2f, 0.6f, 0.1f};
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  layer.name = "Field";
  layer.vertexMap(LWVMAP_TXUV, "UV", 2);
  layer.vertexMap(LWVMAP_WGHT, "Weight", 1);
  for (uint32_t k = 0; k < 2 * strips + 1; ++k) {
    layer.addPoint({k * 0.5, k % 2 * 1.0, 0.0});
    const float uv[2] = {static_cast<float>(k % 2), static_cast<float>(k) / 8.0f};
    layer.vertexMaps[0].set(k, uv);
    layer.vertexMaps[1].set(k, uv + 1);
  }
  for (uint32_t strip = 0; strip < strips; ++strip) {
    const uint32_t a = 2 * strip;
    addFace(layer, {a, a + 1, a + 2}, strip % 3 == 0 ? ground : grass);
  }
  return scene;
}

// The file tinygltf writes for the document that the .glb at path holds.
std::vector<unsigned char> tinygltfGlb(const std::vector<unsigned char> &glb) {
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  EXPECT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning, glb.data(),
                                          static_cast<unsigned int>(glb.size())))
      << error;
  std::ostringstream stream;
  EXPECT_TRUE(loader.WriteGltfSceneToStream(&model, stream, false, true));
  const std::string bytes = stream.str();
  return {bytes.begin(), bytes.end()};
}

TEST(GlbStream, TheFileIsWhatTinygltfWritesForTheSameDocument) {
  for (const uint32_t strips : {1u, 2u, 3u, 4u, 50u}) {
    SCOPED_TRACE(std::to_string(strips) + " strips");
    ScratchDirectory directory;
    std::string error;
    ASSERT_TRUE(writeGltfFile(directory.file("field.glb"), fieldScene(strips), error)) << error;
    const std::vector<unsigned char> written = fileBytes(directory.file("field.glb"));
    EXPECT_TRUE(written == tinygltfGlb(written));
  }
}

}  // namespace
