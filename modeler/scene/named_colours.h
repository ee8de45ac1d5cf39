// Colours named in polygon tags: a tool tags its polygons COLR "Green", and
// the surfaces it creates take that colour, so the grass arrives green in
// every format that carries surface colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The grass's green as 8-bit red, green and blue: the window and the pictures
// draw the grass in it and a "Green" tag gives it to a surface, so a file
// looks as the window showed it.
inline constexpr std::array<uint8_t, 3> kGrassGreen{72, 186, 58};

// The colour a tag names (the basic colour words, in any case, "Grey" and
// "Gray" alike), as red, green and blue from 0 to 1; false for any other text.
bool namedColour(const std::string &name, std::array<float, 3> &colour);
