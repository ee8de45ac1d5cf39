#include "formats/writer_threads.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

unsigned writerThreads() {
  if (const char *text = std::getenv("SWARDSMITH_THREADS")) {
    unsigned count = 0;
    const char *end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, count);
    if (error == std::errc() && stop == end && count >= 1) return count;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}
