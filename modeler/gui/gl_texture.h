// A picture handed to OpenGL as a texture, for the window to show through
// Dear ImGui. Made and released only while the window's GL context is current.
#pragma once

#include "view/raster.h"

class GlTexture {
 public:
  GlTexture() = default;
  GlTexture(const GlTexture &) = delete;
  GlTexture &operator=(const GlTexture &) = delete;
  GlTexture(GlTexture &&other) noexcept;
  GlTexture &operator=(GlTexture &&other) noexcept;
  ~GlTexture();

  // Replaces the texture's pixels (and size) with the picture's.
  void upload(const RasterImage &image);
  bool empty() const { return id_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // What ImGui::Image takes.
  void *imguiId() const;

 private:
  void release();

  unsigned id_ = 0;
  int width_ = 0;
  int height_ = 0;
};
