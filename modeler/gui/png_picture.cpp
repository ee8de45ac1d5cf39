/*
 * Reads a PNG into an RGB raster with libpng's simplified API. The header is read and its size
 * checked before any pixel memory is taken, and the caller's picture is replaced only once the
 * whole read has worked.
 */
#include "gui/png_picture.h"

#include <png.h>

namespace {

constexpr png_uint_32 kLargestSide = 4096;

}  // namespace

bool readPngPicture(const std::string &path, RasterImage &picture, std::string &error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
      image.height > kLargestSide) {
    // The read is abandoned halfway, so libpng's state has to be released here.
    png_image_free(&image);
    error = path + ": a picture of " + std::to_string(image.width) + "x" +
            std::to_string(image.height) + " pixels is not a preset picture";
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  RasterImage result(static_cast<int>(image.width), static_cast<int>(image.height), {0, 0, 0});
  // A row stride of 0 means rows packed without padding, which is how the raster was sized.
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  picture = std::move(result);
  return true;
}
