/*
 * Keeps the float images behind the image function table and turns them into 8-bit PNG files. An
 * id is the address of its Pixmap, which images_ owns from create until destroy; the pixel calls
 * go straight through that address, while pixmap() searches the list for it. Create and destroy
 * are static and reach the list through currentServices().
 */
#include "services/image_service.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/png_writer.h"
#include "services/service_registry.h"

namespace {

// Larger pictures than this are no thumbnails; refusing them keeps a bad
// size from taking the machine's memory.
constexpr int kMaxSide = 16384;
// Needed besides the side limit, which alone would let 16384 x 16384 = 2^28 pixels through; 2^26
// pixels of three 4-byte floats already take 768 MiB.
constexpr size_t kMaxPixels = size_t{1} << 26;

Pixmap *asPixmap(LWPixmapID id) { return reinterpret_cast<Pixmap *>(id); }

bool inside(const Pixmap &p, int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height; }

}  // namespace

struct ImageCallbacks {
  static LWPixmapID create(int width, int height, int pixelType) {
    HostServices *services = currentServices();
    if (!services || pixelType != LWPT_RGBFP || width <= 0 || height <= 0 || width > kMaxSide ||
        height > kMaxSide || size_t(width) * size_t(height) > kMaxPixels) {
      return nullptr;
    }
    // Held by pointer, so that the address used as id stays the same when images_ grows or closes
    // a gap.
    auto pixmap = std::make_unique<Pixmap>();
    pixmap->width = width;
    pixmap->height = height;
    pixmap->rgb.assign(size_t(width) * size_t(height) * 3, 0.0f);
    LWPixmapID id = reinterpret_cast<LWPixmapID>(pixmap.get());
    services->images.images_.push_back(std::move(pixmap));
    return id;
  }

  static void destroy(LWPixmapID id) {
    HostServices *services = currentServices();
    if (!services) return;
    auto &images = services->images.images_;
    images.erase(std::remove_if(images.begin(), images.end(),
                                [&](const auto &p) { return p.get() == asPixmap(id); }),
                 images.end());
  }

  static void setPixel(LWPixmapID id, int x, int y, const void *pixel) {
    Pixmap *p = asPixmap(id);
    if (!p || !pixel || !inside(*p, x, y)) return;
    // Rows lie one after another: at width 4, pixel (1, 2) starts at float (2 * 4 + 1) * 3 = 27.
    std::memcpy(&p->rgb[(size_t(y) * size_t(p->width) + size_t(x)) * 3], pixel, 3 * sizeof(float));
  }

  static void getPixel(LWPixmapID id, int x, int y, void *pixel) {
    const Pixmap *p = asPixmap(id);
    if (!p || !pixel || !inside(*p, x, y)) return;
    std::memcpy(pixel, &p->rgb[(size_t(y) * size_t(p->width) + size_t(x)) * 3], 3 * sizeof(float));
  }
};

ImageService::ImageService() {
  table_.create = ImageCallbacks::create;
  table_.destroy = ImageCallbacks::destroy;
  table_.setPixel = ImageCallbacks::setPixel;
  table_.getPixel = ImageCallbacks::getPixel;
}

ImageService::~ImageService() = default;

const Pixmap *ImageService::pixmap(LWPixmapID id) const {
  for (const auto &image : images_) {
    // Only addresses are compared, so an id that matches no image is not dereferenced.
    if (image.get() == asPixmap(id)) return image.get();
  }
  return nullptr;
}

std::vector<uint8_t> pixmapToRgb8(const Pixmap &pixmap) {
  std::vector<uint8_t> bytes(pixmap.rgb.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const float v = pixmap.rgb[i];
    // NaN fails both comparisons and lands on 0.
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    // The clamp keeps the product within 0 to 255, as the cast needs; 0.5 gives 127.5, which
    // lround takes to 128.
    bytes[i] = static_cast<uint8_t>(std::lround(clamped * 255.0f));
  }
  return bytes;
}

bool writePixmapPng(const std::string &path, const Pixmap &pixmap, std::string &error) {
  const std::vector<uint8_t> bytes = pixmapToRgb8(pixmap);
  return writePngFile(path, pixmap.width, pixmap.height, bytes.data(), error);
}
