/*
 * Checks a picture's size from its header before setting aside memory for the pixels, and hands
 * over the result only once the whole file has been decoded.
 */
#include "gui/png_picture.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>

#include "formats/file_bytes.h"

namespace {

constexpr png_uint_32 kLargestSide = 4096;

}  // namespace

bool readPngPicture(const std::string &path, RasterImage &picture, std::string &error) {
  const int descriptor = openRegularFile(path, error);
  if (descriptor < 0) return false;
  std::FILE *file = fdopen(descriptor, "rb");
  if (!file) {
    // Without a stream the descriptor still belongs to this function; afterwards fclose closes
    // both.
    close(descriptor);
    error = path + ": cannot open";
    return false;
  }
  // Closes the file on every way out; the reader keeps using it until then.
  struct FileCloser {
    std::FILE *file;
    ~FileCloser() { std::fclose(file); }
  } closer{file};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file)) {
    error = path + ": " + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
      image.height > kLargestSide) {
    png_image_free(&image);
    error = path + ": a picture of " + std::to_string(image.width) + "x" +
            std::to_string(image.height) + " pixels is not a preset picture";
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  RasterImage result(static_cast<int>(image.width), static_cast<int>(image.height), {0, 0, 0});
  // The zero stride means rows without padding. With no background colour given, libpng blends
  // transparent pixels over what the buffer holds, here black.
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  picture = std::move(result);
  return true;
}
