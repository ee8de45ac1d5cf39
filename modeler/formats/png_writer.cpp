/*
 * Encodes an 8-bit RGB buffer as a PNG with libpng. writePngFile checks its arguments, then gives
 * writeFileAtomically a callback that runs writeRows on the open file. Encoder errors travel
 * through the problem string and a long jump, and come out as a false result.
 */
#include "formats/png_writer.h"

#include <png.h>

#include <csetjmp>

#include "formats/atomic_file.h"

namespace {

// libpng reports errors by a long jump back into writeRows; nothing with a
// destructor lives in that frame.
void recordPngError(png_structp png, png_const_charp message) {
  auto *problem = static_cast<std::string *>(png_get_error_ptr(png));
  if (problem) *problem = std::string("PNG encoder: ") + message;
  png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

bool writeRows(std::FILE *file, int width, int height, const uint8_t *rgb8,
               std::string &problem) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, recordPngError, ignorePngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // The jump target is set before the first call that writes, because recordPngError lands here. A
  // missing info struct shares the same clean-up.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Computed as size_t so that a large picture does not overflow int: at width 5 a row takes 15
  // bytes and row 2 starts at byte 30.
  const size_t stride = static_cast<size_t>(width) * 3;
  for (int row = 0; row < height; ++row) {
    png_write_row(png, rgb8 + stride * static_cast<size_t>(row));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePngFile(const std::string &path, int width, int height, const uint8_t *rgb8,
                  std::string &error) {
  // The width limit, 715827882, keeps a row's three bytes per pixel within a 32-bit signed int.
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF / 3 || !rgb8) {
    error = path + ": no picture to save (" + std::to_string(width) + " x " +
            std::to_string(height) + ")";
    return false;
  }
  return writeFileAtomically(
      path,
      [&](std::FILE *file, std::string &problem) {
        return writeRows(file, width, height, rgb8, problem);
      },
      error);
}
