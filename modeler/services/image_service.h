// "Image Utility": float RGB images (three floats per pixel, row 0 at the
// top) that the tool paints preset pictures into, and their saving as PNG.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"

struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<float> rgb;  // width * height * 3
};

class ImageService {
 public:
  ImageService();
  ImageService(const ImageService &) = delete;
  ImageService &operator=(const ImageService &) = delete;
  ~ImageService();

  const LWImageUtil *table() const { return &table_; }
  // The image behind an id, or null when the id names no live image.
  const Pixmap *pixmap(LWPixmapID id) const;
  size_t liveImages() const { return images_.size(); }

 private:
  friend struct ImageCallbacks;
  LWImageUtil table_{};
  std::vector<std::unique_ptr<Pixmap>> images_;
};

// Channels are clamped to [0, 1] and rounded to 8 bits.
std::vector<uint8_t> pixmapToRgb8(const Pixmap &pixmap);
// Saved whole or not at all; false with a message naming the file.
bool writePixmapPng(const std::string &path, const Pixmap &pixmap, std::string &error);
