/*
 * Ties a host progress monitor to an object's lifetime and adapts it to placement's Progress
 * callbacks. Those callbacks are static and get their MonitorProgress back through the untyped
 * self pointer, so that object must stay in place while placement runs.
 */
#include "host/scoped_monitor.h"

ScopedMonitor::ScopedMonitor(const LWMonitorFuncs *funcs, const char *title, const char *text,
                             int32_t total)
    : funcs_(funcs), monitor_(funcs ? funcs->create(title, text) : nullptr) {
  if (monitor_) monitor_->init(monitor_->data, total > 0 ? static_cast<unsigned>(total) : 0u);
}

ScopedMonitor::~ScopedMonitor() {
  if (!monitor_) return;
  monitor_->done(monitor_->data);
  funcs_->destroy(monitor_);
}

bool ScopedMonitor::cancelledAtStep() {
  return monitor_ && monitor_->step(monitor_->data, 1) != 0;
}

void MonitorProgress::open(void *self, int32_t total) {
  MonitorProgress &p = *static_cast<MonitorProgress *>(self);
  // If a monitor is still open, emplace closes and destroys it before making the new one.
  p.monitor_.emplace(p.funcs_, p.title_, p.text_, total);
}

bool MonitorProgress::cancelledAtStep(void *self) {
  MonitorProgress &p = *static_cast<MonitorProgress *>(self);
  return p.monitor_ && p.monitor_->cancelledAtStep();
}

MonitorProgress placementMonitor(const LWMonitorFuncs *funcs) {
  return MonitorProgress(funcs, "Please wait", "Randomising positions...");
}

void MonitorProgress::close(void *self) { static_cast<MonitorProgress *>(self)->monitor_.reset(); }
