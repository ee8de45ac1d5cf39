// Output for the file writers: bytes collect in one large buffer and reach the
// file in big writes, so that writing tens of millions of values costs no call
// and no allocation per value. Past the first 256 MiB the written bytes are
// handed to the disk window by window and dropped from the page cache, so that
// a file of gigabytes is not held in memory as dirty pages and writing it
// reuses the same page frames instead of taking fresh ones all along. With
// more than one writer thread, a thread of its own hands the windows over
// while this one goes on writing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DiskStreamer;

class BufferedWriter {
 public:
  explicit BufferedWriter(std::FILE *file, size_t capacity = size_t{1} << 22);
  BufferedWriter(const BufferedWriter &) = delete;
  BufferedWriter &operator=(const BufferedWriter &) = delete;
  // Flushes what is left.
  ~BufferedWriter();

  // Inline while the bytes fit, so that a two- or four-byte value costs a store.
  void write(const void *bytes, size_t size) {
    if (buffer_.size() - used_ < size) {
      writePastBuffer(bytes, size);
      return;
    }
    std::memcpy(buffer_.data() + used_, bytes, size);
    used_ += size;
  }
  void text(std::string_view characters) { write(characters.data(), characters.size()); }
  void put(char character) {
    if (used_ == buffer_.size()) flush();
    buffer_[used_++] = character;
  }
  // Room for at least size bytes (size at most the capacity) to be filled and
  // then committed, for formatting numbers in place.
  char *reserve(size_t size) {
    if (buffer_.size() - used_ < size) flush();
    return buffer_.data() + used_;
  }
  void commit(size_t size) { used_ += size; }
  // Bytes gathered elsewhere (a block encoded on another thread) go straight
  // to the file after what is buffered, without a copy into the buffer.
  void writeUnbuffered(const void *bytes, size_t size);

  // Bytes written so far, counted from the start of the file.
  uint64_t offset() const { return flushed_ + used_; }
  // Replaces bytes already written at a file offset, as for a length field
  // that is known only once its chunk is complete.
  void overwrite(uint64_t at, const void *bytes, size_t size);
  void flush();
  // True once a write or a seek has failed; the file is then incomplete.
  bool failed() const { return failed_; }
  // Why, with the system's reason for the first failure ("" while none).
  std::string failure() const;

 private:
  // Flushes, then buffers the bytes or, when they exceed the buffer, writes them straight out.
  void writePastBuffer(const void *bytes, size_t size);
  void streamToDisk();
  void fail();

  std::FILE *file_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  uint64_t flushed_ = 0;
  // Bytes from the start already on disk and out of the page cache, while
  // this thread hands the windows over; then the streamer counts them.
  uint64_t streamed_ = 0;
  std::unique_ptr<DiskStreamer> streamer_;  // null: windows are handed over on this thread
  bool noStreamer_ = false;                 // one thread, or no thread to be had
  bool failed_ = false;
  int failureCode_ = 0;  // errno of the first failure
};
