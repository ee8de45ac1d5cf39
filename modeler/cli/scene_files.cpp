/*
 * Chooses the reader or writer for a scene file by its extension and hands path, scene and error
 * on to it. Extensions that match no special case fall through to readSceneFile or writeSceneFile.
 */
#include "cli/scene_files.h"

#include <algorithm>
#include <cctype>

#include "formats/assimp_reader.h"
#include "formats/gltf_writer.h"
#include "formats/scene_io.h"

namespace {

bool isGltf(const std::string &extension) { return extension == ".gltf" || extension == ".glb"; }

bool isNative(const std::string &extension) { return extension == ".lwo" || extension == ".obj"; }

}  // namespace

bool readInputScene(const std::string &path, Scene &scene, std::string &error) {
  const std::string extension = lowerExtension(path);
  const std::vector<std::string> imported = assimpExtensions();
  // The native test keeps .lwo and .obj with readSceneFile even if the importer lists them too.
  if (!isNative(extension) &&
      std::find(imported.begin(), imported.end(), extension) != imported.end()) {
    return readAssimpFile(path, scene, error);
  }
  return readSceneFile(path, scene, error);
}

bool writeOutputScene(const std::string &path, const Scene &scene, std::string &error) {
  if (isGltf(lowerExtension(path))) return writeGltfFile(path, scene, error);
  return writeSceneFile(path, scene, error);
}

// Has to stay in step with writeOutputScene: a format added there is refused until it is accepted
// here.
std::string outputNameProblem(const std::string &path) {
  const std::string extension = lowerExtension(path);
  if (isNative(extension) || isGltf(extension)) return "";
  return "\"" + path + "\": the output's extension chooses its format: .lwo, .obj, .gltf or .glb";
}
