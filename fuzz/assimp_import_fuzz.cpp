// Arbitrary bytes as a PLY, STL, OFF, glTF or binary glTF file through the
// Assimp import with its guards: an error naming the file, or a sound scene.
// The first byte chooses the format; the rest is the file. The folder does
// not exist, so every reference to another file is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/assimp_reader.h"
#include "scene_soundness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const kExtensions[] = {".ply", ".stl", ".off", ".gltf", ".glb"};
  if (size == 0) return 0;
  const std::string name =
      std::string("/nonexistent-fuzz-folder/input") + kExtensions[data[0] % std::size(kExtensions)];
  Scene scene;
  std::string error;
  if (readAssimpBytes(data + 1, size - 1, name, scene, error)) {
    requireSoundScene(scene);
  } else if (error.rfind(name + ": ", 0) != 0) {
    std::abort();
  }
  return 0;
}
