/*
 * Finds the factory preset directory and answers for the presets in it. Names and paths come from
 * a temporary PresetShelf set to that directory, so the caller's shelf is not changed.
 */
#include "services/factory_presets.h"

#include <filesystem>

#include "loader/module_loader.h"
#include "services/preset_shelf.h"

namespace fs = std::filesystem;

namespace {

// With the error code passed in, a path that is missing or cannot be examined counts as false
// instead of throwing.
bool holdsPresets(const fs::path &directory) {
  std::error_code code;
  return fs::is_directory(directory, code);
}

// The same file names as the user's shelf, in the factory directory.
void pointAtFactory(const PresetShelf &shelf, PresetShelf &factory) {
  factory.setDirectory(shelf.factoryDirectory());
  factory.setFactoryDirectory("");
}

}  // namespace

// A directory relative to the executable goes before the fixed installed one; the result is empty
// when neither is there.
std::string factoryPresetDirectory() {
#ifdef SWARDSMITH_PRESETS_FROM_BIN
  const fs::path installed = fs::path(executableDirectory()) / SWARDSMITH_PRESETS_FROM_BIN;
  if (holdsPresets(installed)) return installed.lexically_normal().string();
#endif
#ifdef SWARDSMITH_INSTALLED_PRESETS
  if (holdsPresets(SWARDSMITH_INSTALLED_PRESETS)) return SWARDSMITH_INSTALLED_PRESETS;
#endif
  return "";
}

bool factoryPresetNames(const PresetShelf &shelf, std::vector<std::string> &names,
                        std::string &error) {
  // Having no factory directory is a success with an empty list, not an error.
  names.clear();
  if (shelf.factoryDirectory().empty()) return true;
  PresetShelf factory;
  pointAtFactory(shelf, factory);
  return factory.presetNames(names, error);
}

std::string factoryDataPath(const PresetShelf &shelf, const std::string &name) {
  PresetShelf factory;
  pointAtFactory(shelf, factory);
  return factory.dataPath(name);
}

std::string factoryPicturePath(const PresetShelf &shelf, const std::string &name) {
  PresetShelf factory;
  pointAtFactory(shelf, factory);
  return factory.picturePath(name);
}

bool isFactoryPreset(const PresetShelf &shelf, const std::string &name) {
  if (shelf.factoryDirectory().empty()) return false;
  std::error_code code;
  // A file of the same name on the user's shelf takes precedence, so that preset no longer counts
  // as a factory one.
  return !fs::exists(shelf.dataPath(name), code) &&
         fs::exists(factoryDataPath(shelf, name), code);
}
