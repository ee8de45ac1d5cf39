// Saving an 8-bit RGB picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>

// rgb8: width * height pixels, rows top to bottom, three bytes per pixel.
// Written through a temporary file, so an existing file at path survives any failure.
bool writePngFile(const std::string &path, int width, int height, const uint8_t *rgb8,
                  std::string &error);
