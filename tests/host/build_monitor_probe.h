// A monitor service in front of the recording host's: the build's own
// "Creating grasses...." monitor is served here, with its calls recorded and
// a cancel at its k-th step; every other monitor (placement's) goes on to the
// recording host unchanged.
#pragma once

#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "support/recording_host.h"

class BuildMonitorProbe {
 public:
  // Takes the place of the host's monitor service; install before activation.
  explicit BuildMonitorProbe(RecordingHost &host);
  ~BuildMonitorProbe();
  BuildMonitorProbe(const BuildMonitorProbe &) = delete;
  BuildMonitorProbe &operator=(const BuildMonitorProbe &) = delete;

  // The k-th step of a build monitor (counting from 1, per monitor) and every
  // later one answer "cancelled"; 0 never cancels.
  void cancelAtStep(int k) { cancelAt_ = k; }
  // Create answers null for the build's monitor, as a host that cannot show one.
  void refuseBuildMonitor() { refuse_ = true; }

  std::vector<std::string> calls;  // "create <title>|<text>", "init n", "step n", "done", "destroy"
  int steps() const { return steps_; }

 private:
  static LWMonitor *create(const char *title, const char *text);
  static void destroy(LWMonitor *monitor);
  static void init(void *data, unsigned int total);
  static int step(void *data, unsigned int increment);
  static void finish(void *data);

  const LWMonitorFuncs *hostMonitors_;
  LWMonitorFuncs funcs_{create, destroy};
  LWMonitor monitor_{this, init, step, finish};
  int cancelAt_ = 0;
  bool refuse_ = false;
  int steps_ = 0;
};
