/*
 * Settles the writers' thread count from the environment variable and the hardware's count, afresh
 * on each call.
 */
#include "formats/writer_threads.h"

#include <cstdlib>
#include <thread>

#include "swardsmith/module_environment.h"

unsigned writerThreads() {
  return static_cast<unsigned>(swardsmithThreadCount(std::getenv(SWARDSMITH_THREADS_VARIABLE),
                                                     std::thread::hardware_concurrency()));
}
