/* What the grass module reads from its process environment, shared by the
   module and any host that sets it. Plain C. */
#ifndef SWARDSMITH_MODULE_ENVIRONMENT_H
#define SWARDSMITH_MODULE_ENVIRONMENT_H

/* Threads that shape blades in a make pass: a whole number from 1 (one
   thread, blade by blade) up to SWARDSMITH_MOST_THREADS; unset or anything
   else: every core. The grass is the same for every count. */
#define SWARDSMITH_THREADS_VARIABLE "SWARDSMITH_THREADS"
#define SWARDSMITH_MOST_THREADS 64

#ifdef __cplusplus
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

/* The rule for the variable's text (null when unset) and the machine's core
   count (0 when unknown), for the module's blades and a host's own work
   alike: a number too large for int64_t asks for the most. */
inline int32_t swardsmithThreadCount(const char *text, unsigned cores) {
  int64_t threads = 0;
  if (text) {
    const char *end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, threads);
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
      threads = 0;
    } else if (error == std::errc::result_out_of_range) {
      threads = text[0] == '-' ? 0 : SWARDSMITH_MOST_THREADS;
    }
  }
  if (threads < 1) threads = std::max<int64_t>(cores, 1);
  return static_cast<int32_t>(std::min<int64_t>(threads, SWARDSMITH_MOST_THREADS));
}
#endif

#endif
