// A host progress monitor held open for one scope: created and initialised on
// construction, closed and destroyed on every way out. Without the service,
// or when the host gives no monitor, nothing shows and nothing can cancel.
#pragma once

#include <cstdint>

#include "swardsmith/host_services.h"

class ScopedMonitor {
 public:
  // A negative total (only a preset can bring one) initialises with 0.
  ScopedMonitor(const LWMonitorFuncs *funcs, const char *title, const char *text, int32_t total);
  ~ScopedMonitor();
  ScopedMonitor(const ScopedMonitor &) = delete;
  ScopedMonitor &operator=(const ScopedMonitor &) = delete;

  // Takes one step; true when the user cancelled.
  bool cancelledAtStep();

 private:
  const LWMonitorFuncs *funcs_;
  LWMonitor *monitor_;
};
