// Colours named in polygon tags: a tool tags its polygons COLR "Green", and
// the surfaces it creates take that colour, so the grass arrives green in
// every format that carries surface colours.
#pragma once

#include <array>
#include <string>

// The colour a tag names (the basic colour words, in any case, "Grey" and
// "Gray" alike), as red, green and blue from 0 to 1; false for any other text.
bool namedColour(const std::string &name, std::array<float, 3> &colour);
