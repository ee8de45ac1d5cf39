/*
 * Thin layer between the commands and the scene formats: it offers the --up choice, passes reads
 * and writes on to the format code, and turns a lack of memory or an unusable output name into an
 * error text.
 */
#include "cli/scene_files.h"

#include <map>
#include <new>

void addUpOption(CLI::App &command, UpAxis &up) {
  std::map<std::string, UpAxis> names;
  for (const UpAxisName &name : kUpAxisNames) names.emplace(name.name, name.axis);
  command.add_option("--up", up, kUpAxisHelp)
      ->transform(CLI::CheckedTransformer(names, CLI::ignore_case))
      ->default_str("y")
      ->type_name("y|z")
      ->group("Scene");
}

// Running out of memory on a file is that file's error, like any other.
bool readInputScene(const std::string &path, UpAxis up, Scene &scene, SceneRead &read,
                    std::string &error) {
  ReadOptions options;
  options.up = up;
  try {
    return readSceneFile(path, options, scene, read, error);
  } catch (const std::bad_alloc &) {
    // Drops whatever was read so far, so the caller gets an empty scene and not half of one.
    scene = Scene();
    error = path + ": not enough memory to read the file";
    return false;
  }
}

bool writeOutputScene(const std::string &path, Scene &scene, Handedness sceneHandedness,
                      std::string &error) {
  return writeSceneFile(path, scene, sceneHandedness, error);
}

std::string outputNameProblem(const std::string &path) {
  // Only whether there is a problem counts here; the message is worded anew to list the extensions
  // that can be written.
  if (writeNameProblem(path).empty()) return "";
  return "\"" + path + "\": the output's extension chooses its format: " + writtenExtensionsText();
}
