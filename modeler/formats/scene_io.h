// Reading and writing scene files by their extension, case-insensitive:
// .lwo (LWO2) and .obj (Wavefront OBJ).
#pragma once

#include <string>

#include "scene/scene.h"

// An unknown extension is an error that lists the supported ones.
bool readSceneFile(const std::string &path, Scene &scene, std::string &error);
bool writeSceneFile(const std::string &path, const Scene &scene, std::string &error);
