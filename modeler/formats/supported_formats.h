// The file formats the stand-in host reads and writes, as a help text for the
// command line's info and --help.
#pragma once

#include <string>

// Several lines, each ending in a newline, none wider than 80 columns:
// the formats read and written by our own code, glTF output, and every
// extension the Assimp importer reads besides those.
std::string describeSupportedFormats();
