// "LWM: Dynamic Monitor": progress monitors that the tool opens around long
// work. What a monitor shows and whether the user cancelled is the business
// of a ProgressView: a bar on the terminal for the command line, a progress
// display with a Cancel button for the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"

struct MonitorProgress {
  std::string title;
  std::string text;
  uint64_t total = 0;  // as given to init
  uint64_t done = 0;   // the sum of the step increments
  double seconds = 0;  // since init
};

class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void started(const MonitorProgress &) {}
  // Answers true when the user asked to cancel the work.
  virtual bool advanced(const MonitorProgress &progress) = 0;
  virtual void finished(const MonitorProgress &) {}
};

class MonitorService {
 public:
  MonitorService();
  MonitorService(const MonitorService &) = delete;
  MonitorService &operator=(const MonitorService &) = delete;
  ~MonitorService();

  const LWMonitorFuncs *table() const { return &table_; }
  // Without a view, progress goes nowhere and nothing is cancelled.
  void setView(ProgressView *view) { view_ = view; }
  ProgressView *view() const { return view_; }
  // Monitors created and not yet destroyed.
  size_t openMonitors() const { return monitors_.size(); }

 private:
  friend struct MonitorCallbacks;
  struct Monitor {
    LWMonitor record{};
    MonitorService *service = nullptr;
    MonitorProgress progress;
    std::chrono::steady_clock::time_point start;
    bool running = false;    // between init and done
    bool cancelled = false;  // once cancelled, every later step answers so
  };

  LWMonitorFuncs table_{};
  ProgressView *view_ = nullptr;
  std::vector<std::unique_ptr<Monitor>> monitors_;
};
