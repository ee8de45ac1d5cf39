// Running the window under a virtual X server and reading the screenshots
// its script saves. Needs xvfb-run and Mesa, which scripts/setup.sh installs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swardsmith_runner.h"
#include "view/raster.h"

namespace swardsmith_e2e {

bool xvfbRunAvailable();

// Runs `xvfb-run -a swardsmith ARGS` in the directory; standard error goes
// to err.txt there. Returns the exit status.
int runUnderXvfb(const ScratchDirectory &directory, const std::vector<std::string> &arguments);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  RasterColour at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Fails the test when the file is not a PNG picture.
Picture readPicture(const std::string &path);

}  // namespace swardsmith_e2e

using swardsmith_e2e::Picture;
using swardsmith_e2e::readPicture;
using swardsmith_e2e::runUnderXvfb;
using swardsmith_e2e::xvfbRunAvailable;
