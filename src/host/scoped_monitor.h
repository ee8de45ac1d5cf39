// A host progress monitor held open for one scope: created and initialised on
// construction, closed and destroyed on every way out. Without the service,
// or when the host gives no monitor, nothing shows and nothing can cancel.
#pragma once

#include <cstdint>
#include <optional>

#include "distribution/placement.h"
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

// Placement's Progress shown as a host monitor with this title and text, open
// from placement's first blade to its last.
class MonitorProgress {
 public:
  MonitorProgress(const LWMonitorFuncs *funcs, const char *title, const char *text)
      : funcs_(funcs), title_(title), text_(text) {}
  Progress progress() { return {this, open, cancelledAtStep, close}; }

 private:
  static void open(void *self, int32_t total);
  static bool cancelledAtStep(void *self);
  static void close(void *self);

  const LWMonitorFuncs *funcs_;
  const char *title_;
  const char *text_;
  std::optional<ScopedMonitor> monitor_;
};

// The monitor placement runs under, in the make pass and the preview alike.
MonitorProgress placementMonitor(const LWMonitorFuncs *funcs);
