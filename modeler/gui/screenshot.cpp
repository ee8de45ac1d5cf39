/*
 * Copies the back buffer into memory, turns its rows over and writes them as a PNG.
 */
#include "gui/screenshot.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/png_writer.h"

bool saveWindowScreenshot(const std::string &path, int width, int height, std::string &error) {
  if (width <= 0 || height <= 0) {
    error = path + ": the window has no picture to save";
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const size_t rows = static_cast<size_t>(height);
  std::vector<uint8_t> bottomUp(rowBytes * rows);
  // Rows are packed without gaps: at a width of 5 a row has 15 bytes, which the default alignment
  // of 4 would pad to 16, overrunning the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  // OpenGL counts rows from the bottom; pictures from the top.
  std::vector<uint8_t> topDown(bottomUp.size());
  for (size_t row = 0; row < rows; ++row) {
    std::copy_n(bottomUp.data() + (rows - 1 - row) * rowBytes, rowBytes, topDown.data() + row * rowBytes);
  }
  return writePngFile(path, width, height, topDown.data(), error);
}
