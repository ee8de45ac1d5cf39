/*
 * Slips a recording monitor service in ahead of the host's by keeping the host's table and then
 * offering its own. Create and destroy receive no user data, so they find the probe through
 * gProbe; init, step and finish get it as the monitor's data pointer.
 */
#include "build_monitor_probe.h"

#include <cstring>

namespace {
BuildMonitorProbe *gProbe = nullptr;
}  // namespace

BuildMonitorProbe::BuildMonitorProbe(RecordingHost &host)
    : hostMonitors_(static_cast<const LWMonitorFuncs *>(host.services_.at(LWMONITOR_SERVICE))) {
  // The initializer has already looked up the host's table; after this offer the lookup would
  // return funcs_, and forwarding would call itself.
  host.offerService(LWMONITOR_SERVICE, &funcs_);
  gProbe = this;
}

BuildMonitorProbe::~BuildMonitorProbe() {
  // A probe built later may own gProbe by now.
  if (gProbe == this) gProbe = nullptr;
}

LWMonitor *BuildMonitorProbe::create(const char *title, const char *text) {
  if (std::strcmp(text, "Creating grasses....") != 0) return gProbe->hostMonitors_->create(title, text);
  gProbe->calls.push_back(std::string("create ") + title + "|" + text);
  gProbe->steps_ = 0;
  return gProbe->refuse_ ? nullptr : &gProbe->monitor_;
}

void BuildMonitorProbe::destroy(LWMonitor *monitor) {
  if (monitor != &gProbe->monitor_) return gProbe->hostMonitors_->destroy(monitor);
  gProbe->calls.push_back("destroy");
}

void BuildMonitorProbe::init(void *data, unsigned int total) {
  static_cast<BuildMonitorProbe *>(data)->calls.push_back("init " + std::to_string(total));
}

int BuildMonitorProbe::step(void *data, unsigned int increment) {
  BuildMonitorProbe &probe = *static_cast<BuildMonitorProbe *>(data);
  probe.calls.push_back("step " + std::to_string(increment));
  ++probe.steps_;
  // With cancelAt_ at 3, steps 1 and 2 return 0, and step 3 and later ones return 1.
  return probe.cancelAt_ > 0 && probe.steps_ >= probe.cancelAt_;
}

void BuildMonitorProbe::finish(void *data) {
  static_cast<BuildMonitorProbe *>(data)->calls.push_back("done");
}
