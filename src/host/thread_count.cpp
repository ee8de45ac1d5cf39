/*
 * Reads the environment variable and the core count anew on each call and leaves the choice to
 * swardsmithThreadCount.
 */
#include "host/thread_count.h"

#include <cstdlib>
#include <thread>

int32_t bladeThreadCountFor(const char *variable, unsigned cores) {
  return swardsmithThreadCount(variable, cores);
}

int32_t bladeThreadCount() {
  return bladeThreadCountFor(std::getenv(SWARDSMITH_THREADS_VARIABLE),
                             std::thread::hardware_concurrency());
}
