#include "formats/buffered_writer.h"

#include <cstring>

BufferedWriter::BufferedWriter(std::FILE *file, size_t capacity)
    : file_(file), buffer_(capacity) {}

void BufferedWriter::writePastBuffer(const void *bytes, size_t size) {
  flush();
  if (size > buffer_.size()) {
    if (std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
    flushed_ += size;
    return;
  }
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

void BufferedWriter::overwrite(uint64_t at, const void *bytes, size_t size) {
  if (at >= flushed_ && at + size <= offset()) {
    std::memcpy(buffer_.data() + (at - flushed_), bytes, size);
    return;
  }
  flush();
  if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, size, file_) != size || fseeko(file_, 0, SEEK_END) != 0) {
    failed_ = true;
  }
}

void BufferedWriter::flush() {
  if (used_ == 0) return;
  if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
  flushed_ += used_;
  used_ = 0;
}
