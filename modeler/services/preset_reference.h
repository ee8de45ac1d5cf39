// What a preset argument refers to, by one rule for every command and the
// window: NAME and NAME.preset both name the preset NAME on the shelf; a
// value with a '/' is a preset file, and so is a NAME.preset that exists in
// the current folder (./NAME.preset says so plainly).
#pragma once

#include <string>

inline constexpr char kPresetExtension[] = ".preset";

struct PresetReference {
  bool isFile = false;
  std::string path;  // a preset file: the value as given
  std::string name;  // a preset of the shelf: its name, without ".preset"
};

PresetReference presetReference(const std::string &given);

// The shelf name a value gives: the value without one trailing ".preset".
std::string shelfPresetName(const std::string &given);
