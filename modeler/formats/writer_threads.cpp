#include "formats/writer_threads.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The count the variable asks for, or 0 when it asks for none.
uint64_t requestedThreads(const char *text) {
  if (!text) return 0;
  const char *end = text + std::strlen(text);
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (stop != end) return 0;
  if (error == std::errc::result_out_of_range) return text[0] == '-' ? 0 : kMostWriterThreads;
  if (error != std::errc() || value < 1) return 0;
  return static_cast<uint64_t>(value);
}

}  // namespace

unsigned writerThreads() {
  uint64_t threads = requestedThreads(std::getenv("SWARDSMITH_THREADS"));
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<uint64_t>(threads, kMostWriterThreads));
}
