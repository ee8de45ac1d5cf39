// The factory presets that come with the program (a short lawn, a wild
// meadow, tall grass, tufts): NAME.preset beside NAME.png, as on the user's
// shelf, in a directory of their own that the program only reads. The shelf
// shows them beside the user's presets and applies them by name when the
// user's shelf has none of that name; they are never replaced or deleted.
#pragma once

#include <string>
#include <vector>

class PresetShelf;

// Where the factory presets are: under the install's data directory, found
// by the same path from the program's own directory whatever the prefix
// (the build copies them to that place in the build tree), else under the
// prefix the build was configured to install to. Empty when neither holds
// any.
std::string factoryPresetDirectory();

// The factory presets of the shelf, sorted by name: none when it has no
// factory directory. False with the reason when the directory cannot be read.
bool factoryPresetNames(const PresetShelf &shelf, std::vector<std::string> &names,
                        std::string &error);
std::string factoryDataPath(const PresetShelf &shelf, const std::string &name);
std::string factoryPicturePath(const PresetShelf &shelf, const std::string &name);
// A factory preset that the user's shelf does not hide with one of its own.
bool isFactoryPreset(const PresetShelf &shelf, const std::string &name);
