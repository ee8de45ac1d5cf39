#include "formats/buffered_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "formats/writer_threads.h"

namespace {

constexpr uint64_t kStreamingStart = uint64_t{256} << 20;
constexpr uint64_t kStreamingWindow = uint64_t{64} << 20;
// How far the disk may fall behind the written bytes before the writer waits
// for it: at least the two windows a hand-over keeps, or it would wait forever.
constexpr uint64_t kMostBehind = 4 * kStreamingWindow;
static_assert(kMostBehind >= 2 * kStreamingWindow);

// Waits for the window at `start` to reach the disk, drops it from the page
// cache and starts the disk on the next one, keeping one window ahead. These
// are hints: a failed write shows in the stream's error state or when the
// file is synced, and bytes overwritten later are simply read back.
void streamWindow(int descriptor, uint64_t start) {
  const auto from = static_cast<off_t>(start);
  const auto window = static_cast<off_t>(kStreamingWindow);
  sync_file_range(descriptor, from, window,
                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  posix_fadvise(descriptor, from, window, POSIX_FADV_DONTNEED);
  sync_file_range(descriptor, from + window, window, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

// Hands complete windows of the file to the disk on a thread of its own,
// told by the writer how far the kernel holds the file.
class DiskStreamer {
 public:
  DiskStreamer(int descriptor, uint64_t streamed)
      : descriptor_(descriptor), streamed_(streamed), reached_(streamed), thread_([this] { run(); }) {}
  DiskStreamer(const DiskStreamer &) = delete;
  DiskStreamer &operator=(const DiskStreamer &) = delete;
  ~DiskStreamer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  // The kernel holds the file's first `bytes`; waits while the disk is more
  // than kMostBehind behind them.
  void reached(uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_ = bytes;
    work_.notify_one();
    caughtUp_.wait(lock, [&] { return reached_ - streamed_ <= kMostBehind; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || reached_ - streamed_ >= 2 * kStreamingWindow; });
      if (stopping_) return;
      const uint64_t start = streamed_;
      lock.unlock();
      streamWindow(descriptor_, start);
      lock.lock();
      streamed_ += kStreamingWindow;
      caughtUp_.notify_one();
    }
  }

  const int descriptor_;
  std::mutex mutex_;
  std::condition_variable work_, caughtUp_;
  uint64_t streamed_;
  uint64_t reached_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

BufferedWriter::BufferedWriter(std::FILE *file, size_t capacity)
    : file_(file), buffer_(capacity) {}

BufferedWriter::~BufferedWriter() { flush(); }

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

// Hands the oldest complete windows to the disk, keeping one window ahead:
// on the streamer's thread, or on this one.
void BufferedWriter::streamToDisk() {
  if (!streamer_ && flushed_ - streamed_ < 2 * kStreamingWindow) return;
  if (std::fflush(file_) != 0) {
    fail();
    return;
  }
  const int descriptor = fileno(file_);
  if (!streamer_ && !noStreamer_) {
    noStreamer_ = writerThreads() == 1;
    try {
      if (!noStreamer_) streamer_ = std::make_unique<DiskStreamer>(descriptor, streamed_);
    } catch (const std::system_error &) {
      noStreamer_ = true;
    }
  }
  if (streamer_) {
    streamer_->reached(flushed_);
    return;
  }
  for (; flushed_ - streamed_ >= 2 * kStreamingWindow; streamed_ += kStreamingWindow) {
    streamWindow(descriptor, streamed_);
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
