#include "host/thread_count.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// A whole number from 1 up and nothing else, or 0; one too large for
// int64_t asks for the most.
int64_t requestedThreads(const char *text) {
  if (!text) return 0;
  const char *end = text + std::strlen(text);
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (stop != end) return 0;
  if (error == std::errc::result_out_of_range) return text[0] == '-' ? 0 : SWARDSMITH_MOST_THREADS;
  if (error != std::errc() || value < 1) return 0;
  return value;
}

}  // namespace

int32_t bladeThreadCountFor(const char *variable, unsigned cores) {
  int64_t threads = requestedThreads(variable);
  if (threads == 0) threads = std::max<int64_t>(cores, 1);
  return static_cast<int32_t>(std::min<int64_t>(threads, SWARDSMITH_MOST_THREADS));
}

int32_t bladeThreadCount() {
  return bladeThreadCountFor(std::getenv(SWARDSMITH_THREADS_VARIABLE),
                             std::thread::hardware_concurrency());
}
