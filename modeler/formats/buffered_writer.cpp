#include "formats/buffered_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint64_t kStreamingStart = uint64_t{256} << 20;
constexpr uint64_t kStreamingWindow = uint64_t{64} << 20;

}  // namespace

BufferedWriter::BufferedWriter(std::FILE *file, size_t capacity)
    : file_(file), buffer_(capacity) {}

void BufferedWriter::writePastBuffer(const void *bytes, size_t size) {
  flush();
  if (size > buffer_.size()) {
    if (std::fwrite(bytes, 1, size, file_) != size) fail();
    flushed_ += size;
    return;
  }
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

void BufferedWriter::writeUnbuffered(const void *bytes, size_t size) {
  flush();
  if (size == 0) return;
  if (std::fwrite(bytes, 1, size, file_) != size) fail();
  flushed_ += size;
  if (flushed_ >= kStreamingStart) streamToDisk();
}

void BufferedWriter::overwrite(uint64_t at, const void *bytes, size_t size) {
  if (at >= flushed_ && at + size <= offset()) {
    std::memcpy(buffer_.data() + (at - flushed_), bytes, size);
    return;
  }
  flush();
  if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, size, file_) != size || fseeko(file_, 0, SEEK_END) != 0) {
    fail();
  }
}

void BufferedWriter::flush() {
  if (used_ == 0) return;
  if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) fail();
  flushed_ += used_;
  used_ = 0;
  if (flushed_ >= kStreamingStart) streamToDisk();
}

// Waits for the oldest complete window to reach the disk, drops it from the
// page cache and starts the disk on the next one, keeping one window ahead.
// These are hints: a failed write shows in the stream's error state or when
// the file is synced, and bytes overwritten later are simply read back.
void BufferedWriter::streamToDisk() {
  if (flushed_ - streamed_ < 2 * kStreamingWindow) return;
  if (std::fflush(file_) != 0) {
    fail();
    return;
  }
  const int descriptor = fileno(file_);
  for (; flushed_ - streamed_ >= 2 * kStreamingWindow; streamed_ += kStreamingWindow) {
    const auto start = static_cast<off_t>(streamed_);
    const auto window = static_cast<off_t>(kStreamingWindow);
    sync_file_range(descriptor, start, window,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                        SYNC_FILE_RANGE_WAIT_AFTER);
    posix_fadvise(descriptor, start, window, POSIX_FADV_DONTNEED);
    sync_file_range(descriptor, start + window, window, SYNC_FILE_RANGE_WRITE);
  }
}

void BufferedWriter::fail() {
  if (!failed_) failureCode_ = errno;
  failed_ = true;
}

std::string BufferedWriter::failure() const {
  if (!failed_) return "";
  return failureCode_ ? std::string("cannot write the file: ") + std::strerror(failureCode_)
                      : "cannot write the file";
}
