// Arbitrary bytes as an OBJ file: an error or a sound scene, nothing else.
#include <cstdint>
#include <string>

#include "formats/obj_reader.h"
#include "scene_soundness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Scene scene;
  std::string error;
  if (readObjBytes(data, size, "fuzz.obj", scene, error)) {
    requireSoundScene(scene);
  } else if (error.rfind("fuzz.obj: ", 0) != 0) {
    std::abort();
  }
  return 0;
}
