// Arbitrary bytes as an LWO2 file: an error or a sound scene, nothing else.
#include <cstdint>
#include <string>

#include "formats/lwo2_reader.h"
#include "scene_soundness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Scene scene;
  std::string error;
  if (readLwo2Bytes(data, size, "fuzz.lwo", scene, error)) {
    requireSoundScene(scene);
  } else if (error.rfind("fuzz.lwo: ", 0) != 0) {
    std::abort();
  }
  return 0;
}
