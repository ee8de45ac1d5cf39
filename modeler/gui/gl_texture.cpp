/*
 * Owns one OpenGL texture name, where 0 means none. upload creates the name on first use and
 * refills it later; moves pass it on, so that one object deletes it.
 */
#include "gui/gl_texture.h"

#include <GL/gl.h>

#include <cstdint>
#include <utility>

// The source is left with id 0, so its destructor deletes nothing.
GlTexture::GlTexture(GlTexture &&other) noexcept
    : id_(std::exchange(other.id_, 0)), width_(other.width_), height_(other.height_) {}

GlTexture &GlTexture::operator=(GlTexture &&other) noexcept {
  // Without this test a self-move would delete the texture it is meant to keep.
  if (this != &other) {
    release();
    id_ = std::exchange(other.id_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

GlTexture::~GlTexture() { release(); }

void GlTexture::release() {
  if (id_ == 0) return;
  GLuint id = id_;
  glDeleteTextures(1, &id);
  id_ = 0;
}

void GlTexture::upload(const RasterImage &image) {
  // The name is reused, so imguiId stays the same across uploads.
  if (id_ == 0) {
    GLuint id = 0;
    glGenTextures(1, &id);
    id_ = id;
  }
  glBindTexture(GL_TEXTURE_2D, id_);
  // Nearest sampling keeps the pictures' pixels (and the thumbnail's lines) crisp.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are tightly packed. At the default alignment of 4, a row of 5 pixels (15 bytes) would be
  // read as 16 and the picture would slant.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
               image.rgb.data());
  width_ = image.width;
  height_ = image.height;
}

void *GlTexture::imguiId() const { return reinterpret_cast<void *>(static_cast<uintptr_t>(id_)); }
