// Reading the shelf's preset pictures (PNG files) for the shelf window.
#pragma once

#include <string>

#include "view/raster.h"

// Any PNG up to 4096 × 4096, turned into 8-bit RGB. False with a message
// naming the file when it cannot be read.
bool readPngPicture(const std::string &path, RasterImage &picture, std::string &error);
