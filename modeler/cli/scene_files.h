// Scene files for the command line, through the format table: every format
// read as an input, every format written as an output, and the --up choice
// for files that do not state their axis.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "formats/file_extension.h"
#include "formats/scene_io.h"
#include "scene/scene.h"

// Adds --up y|z (default y) to a command that reads a scene.
void addUpOption(CLI::App &command, UpAxis &up);

bool readInputScene(const std::string &path, UpAxis up, Scene &scene, SceneRead &read,
                    std::string &error);
// The scene holds coordinates of sceneHandedness (its input's, or the
// host's for the demo scene); it is the same again after the write.
bool writeOutputScene(const std::string &path, Scene &scene, Handedness sceneHandedness,
                      std::string &error);
// "" when an output of that name can be written, else why not.
std::string outputNameProblem(const std::string &path);
