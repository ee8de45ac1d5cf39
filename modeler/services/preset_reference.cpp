/*
 * Decides whether a preset argument is a file path or a shelf name, asking the disk only when the
 * value has no '/' and ends in the extension.
 */
#include "services/preset_reference.h"

#include <filesystem>
#include <system_error>

namespace {

bool endsInExtension(const std::string &text) {
  const std::string extension = kPresetExtension;
  // The size test comes first: for a shorter text the subtraction would wrap and compare would
  // throw.
  return text.size() >= extension.size() &&
         text.compare(text.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

std::string shelfPresetName(const std::string &given) {
  if (!endsInExtension(given)) return given;
  return given.substr(0, given.size() - std::string(kPresetExtension).size());
}

PresetReference presetReference(const std::string &given) {
  PresetReference reference;
  std::error_code ignored;
  reference.isFile = given.find('/') != std::string::npos ||
                     (endsInExtension(given) && std::filesystem::exists(given, ignored));
  if (reference.isFile) {
    reference.path = given;
  } else {
    reference.name = shelfPresetName(given);
  }
  return reference;
}
