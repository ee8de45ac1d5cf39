// Scene files by extension for the command line: LWO2 and OBJ both ways,
// glTF (.gltf, .glb) as an output, and the formats the Assimp importer reads
// as inputs.
#pragma once

#include <string>

#include "formats/file_extension.h"
#include "scene/scene.h"

bool readInputScene(const std::string &path, Scene &scene, std::string &error);
bool writeOutputScene(const std::string &path, const Scene &scene, std::string &error);
// "" when an output of that name can be written, else why not.
std::string outputNameProblem(const std::string &path);
